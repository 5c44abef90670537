"""The CI recipe parses as YAML and grades and merges as its text says.

    check_ci.py docs/recipes/ci.yml
"""
import re
import sys

import yaml

doc = yaml.safe_load(open(sys.argv[1]))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# YAML 1.1 reads the key on as true.
check(doc.get("on", doc.get(True)), "no trigger")
jobs = doc["jobs"]
grade, merge = jobs["calificar"], jobs["unir"]
for name, job in jobs.items():
    check(job.get("container") == "debian:12", name + " does not run in debian:12")
    runs = " ".join(step.get("run", "") for step in job["steps"])
    check("apt-get install" in runs and " make " in " " + runs, name + " installs no make")
parts = grade["strategy"]["matrix"]["parte"]
grade_runs = " ".join(step.get("run", "") for step in grade["steps"])
shards = re.findall(r"--shard \$\{\{ matrix\.parte \}\}/(\d+)", grade_runs)
check(shards == [str(len(parts))] and parts == list(range(1, len(parts) + 1)),
      "the matrix %s does not match --shard .../%s" % (parts, shards))
check("make grade-id" in grade_runs, "the shards do not check their grader")
uses = lambda job: [step.get("uses", "").split("@")[0] for step in job["steps"]]
check("actions/upload-artifact" in uses(grade), "the shards upload nothing")
check(merge.get("needs") == "calificar", "the merge does not wait for the shards")
check(uses(merge).count("actions/download-artifact") == 1, "the merge downloads nothing")
check(uses(merge)[-1] == "actions/upload-artifact", "the merged reports are not uploaded")
check(any("make merge" in step.get("run", "") for step in merge["steps"]), "no make merge")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
