"""Checks a grading report against its schema and the verdicts expected,
that it says when and where it was graded, and that its compile logs name
no absolute path (paths are relative to the submission's file).

    check_report.py SCHEMA REPORT.json REPORT.xml EXPECTED

EXPECTED holds one line per submission: name, verdict, case and the
extended checks' verdict (each '-' for null), separated by tabs. Prints what differs and exits 1 when anything does.
"""
import json
import re
import sys
import xml.etree.ElementTree as ElementTree

import jsonschema

schema_path, json_path, junit_path, expected_path = sys.argv[1:5]
report = json.load(open(json_path, encoding="utf-8"))
jsonschema.validate(report, json.load(open(schema_path, encoding="utf-8")))

failures = []
got = {s["name"]: s for s in report["submissions"]}
names = [s["name"] for s in report["submissions"]]
if names != sorted(names):
    failures.append("the submissions are not sorted by name")
expected = {}
for line in open(expected_path, encoding="utf-8"):
    if line.strip() and not line.startswith("#"):
        name, verdict, case, extra = line.rstrip("\n").split("\t")
        expected[name] = (verdict, None if case == "-" else case, None if extra == "-" else extra)
if set(got) != set(expected):
    failures.append(f"submissions {sorted(set(got) ^ set(expected))} differ")
for name, want in expected.items():
    record = got.get(name)
    if record and (record["verdict"], record["case"], record["extra_verdict"]) != want:
        failures.append(f"{name}: {record['verdict']} at {record['case']!r}, extended "
                        f"{record['extra_verdict']}; expected {want} ({record['diagnostic']!r})")
    if record and (record["link_ratio"] is None) != (record["extra_verdict"] != "correcta"):
        failures.append(f"{name}: link ratio {record['link_ratio']} with extended {record['extra_verdict']}")

# What a solution writes on standard error is kept: here, the C++ runtime's line.
thrown = got.get("throws.cpp")
if thrown and not any(line.startswith("terminate called") for line in thrown["extra_stderr"]):
    failures.append(f"throws.cpp: its standard error is not kept: {thrown['extra_stderr']}")
if not report["graded_at"] or not report["host"]:
    failures.append(f"graded at {report['graded_at']!r} on {report['host']!r}")
for record in report["submissions"]:
    log = record["compile_log"] or ""
    if re.search(r"(^|[\s:('\"`\u2018])/", log):
        failures.append(f"{record['name']}: the compile log names an absolute path: {log[:300]!r}")
    linker = "multiple definition of" in (record["diagnostic"] or "")
    if record["verdict"] == "no_compila" and not linker and not record["diagnostic"].startswith(record["name"] + ":"):
        failures.append(f"{record['name']}: the diagnostic {record['diagnostic']!r} does not name the file")

suite = ElementTree.parse(junit_path).getroot().find("testsuite")
cases = suite.findall("testcase")
failed = [c.get("name") for c in cases if c.find("failure") is not None]
if [c.get("name") for c in cases] != names:
    failures.append("the JUnit test cases are not the submissions")
if sorted(failed) != sorted(n for n in names if got[n]["verdict"] != "correcta"):
    failures.append(f"the JUnit failures are {failed}")
if int(suite.get("failures")) != len(failed):
    failures.append("the JUnit failure count is wrong")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
