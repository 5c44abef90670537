#!/usr/bin/env bash
# Writes the HTML report of 1,000, 10,000 and 20,000 submissions (made up by
# tests/grading/make_big_report.py, every kind of verdict) and times each in
# headless Chromium with bench/page_load.js: when it can be used, its own
# script, a sort and a filter, the median of RUNS (3) browsers per page, with
# the machine's load average after each.
#   bench/page_load.sh BUILD_DIR [RUNS]
set -euo pipefail

dir=$(realpath "$1")
runs=${2:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for count in 1000 10000 20000; do
    /usr/bin/python3 "$root/tests/grading/make_big_report.py" "$count" "$work/r$count.json"
    "$dir/asignarprev-grade" merge "$work/r$count.json" --html "$work/rows$count.html" >/dev/null
done
node "$root/bench/page_load.js" "$runs" "$work"/rows1000.html "$work"/rows10000.html "$work"/rows20000.html
