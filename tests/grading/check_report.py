"""Checks a grading report against its schema and the verdicts expected,
that it says when and where it was graded, and that its compile logs name
no absolute path (paths are relative to the submission's file).

    check_report.py SCHEMA REPORT.json REPORT.xml EXPECTED

EXPECTED holds one line per submission: name, verdict, case, the extended
checks' verdict, the mark under the default policy ('revisar' where a person
must look) and the student's id (each '-' for null), separated by tabs.
Prints what differs and exits 1 when anything does.
"""
import json
import re
import sys
import unicodedata
import xml.etree.ElementTree as ElementTree

import jsonschema

schema_path, json_path, junit_path, expected_path = sys.argv[1:5]
report = json.load(open(json_path, encoding="utf-8"))
jsonschema.validate(report, json.load(open(schema_path, encoding="utf-8")))

failures = []
got = {s["name"]: s for s in report["submissions"]}
names = [s["name"] for s in report["submissions"]]


def spoken(name):
    """The name as people sort it, accents and case aside: on these names
    the order of the grader's Spanish collation."""
    plain = "".join(c for c in unicodedata.normalize("NFD", name) if not unicodedata.combining(c))
    return plain.casefold()


if names != sorted(names, key=spoken):
    failures.append(f"the submissions are not sorted by name as people sort names: {names}")
expected = {}
for line in open(expected_path, encoding="utf-8"):
    if line.strip() and not line.startswith("#"):
        name, verdict, case, extra, mark, student_id = line.rstrip("\n").split("\t")
        expected[name] = (verdict, None if case == "-" else case, None if extra == "-" else extra,
                          None if mark == "revisar" else float(mark), None if student_id == "-" else student_id)
if set(got) != set(expected):
    failures.append(f"submissions {sorted(set(got) ^ set(expected))} differ")
for name, want in expected.items():
    record = got.get(name)
    found = record and (record["verdict"], record["case"], record["extra_verdict"], record["mark"],
                        record["student_id"])
    if record and found != want:
        failures.append(f"{name}: {found}; expected {want} ({record['diagnostic']!r})")
    if record and (record["mark"] is None) != (record["mark_note"] is not None):
        failures.append(f"{name}: mark {record['mark']} with note {record['mark_note']!r}")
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
    # A memory fault names the solution's own line.
    if record["verdict"] == "error_de_memoria" and not re.search(
            r" en " + re.escape(record["name"]) + r":\d+$", record["diagnostic"]):
        failures.append(f"{record['name']}: the diagnostic {record['diagnostic']!r} does not name its line")

# Two test cases per submission: the judge's and the extended checks'.
suite = ElementTree.parse(junit_path).getroot().find("testsuite")
cases = suite.findall("testcase")
judge = [c for c in cases if c.get("name") == "juez"]
extended = [c for c in cases if c.get("name") == "pruebas extendidas"]
if [c.get("classname") for c in judge] != names or [c.get("classname") for c in extended] != names:
    failures.append("the JUnit test cases are not two per submission")


def marked(test_cases, tag):
    return sorted(c.get("classname") for c in test_cases if c.find(tag) is not None)


if marked(judge, "failure") != sorted(n for n in names if got[n]["verdict"] != "correcta"):
    failures.append(f"the judge's JUnit failures are {marked(judge, 'failure')}")
if marked(extended, "failure") != sorted(n for n in names if got[n]["extra_verdict"] not in (None, "correcta")):
    failures.append(f"the extended checks' JUnit failures are {marked(extended, 'failure')}")
if marked(extended, "skipped") != sorted(n for n in names if got[n]["extra_verdict"] is None):
    failures.append(f"the extended checks' JUnit skips are {marked(extended, 'skipped')}")
if int(suite.get("failures")) != len(marked(judge, "failure")) + len(marked(extended, "failure")):
    failures.append("the JUnit failure count is wrong")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
