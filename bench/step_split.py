"""Where a grading's time went, from its step log (asignarprev-grade
--registro): per step, its children, slot-seconds and share of the slots'
time; the slots' idle share over the steps' span, and how many were busy
in its first fifth and its last tenth; and the wall of the command beyond
that span (its start before the first step, and its end after the last:
the tail). Given the grading's JSON report, also how many records, and
how many correcta ones, were kept by half the wall: a record is kept as
its last child ends, and the wall's start is taken as early as the log
allows (all of the wall beyond the span before the first step).
    step_split.py LOG SLOTS WALL_SECONDS [REPORT]"""
import csv
import json
import sys


def busy_between(rows, start, end):
    """The slot-seconds that rows' children ran between start and end (s)."""
    return sum(max(0.0, min(end, int(r["end_ms"]) / 1000) - max(start, int(r["start_ms"]) / 1000)) for r in rows)


def split(log, slots, wall):
    rows = list(csv.DictReader(open(log, encoding="utf-8")))
    span = max(int(r["end_ms"]) for r in rows) / 1000
    steps = {}
    for r in rows:
        seconds = (int(r["end_ms"]) - int(r["start_ms"])) / 1000
        count, total = steps.get(r["step"], (0, 0.0))
        steps[r["step"]] = (count + 1, total + seconds)
    capacity = slots * span
    busy = sum(total for _, total in steps.values())
    lines = ["| step | children | slot-seconds | share of the slots |", "|---|---|---|---|"]
    for step, (count, total) in sorted(steps.items(), key=lambda item: -item[1][1]):
        lines.append(f"| {step} | {count} | {total:.1f} | {100 * total / capacity:.1f} % |")
    lines.append(f"| idle | | {capacity - busy:.1f} | {100 * (capacity - busy) / capacity:.1f} % |")
    first, last = busy_between(rows, 0, span / 5) / (span / 5), busy_between(rows, 0.9 * span, span) / (span / 10)
    lines.append(f"steps' span {span:.1f} s on {slots} slots ({first:.1f} busy in its first fifth, {last:.1f} in "
                 f"its last tenth); the command's wall beyond it {wall - span:.1f} s")
    return "\n".join(lines)


def kept_by_half(log, wall, report):
    """Records and correcta records of report that the log shows kept by half the wall."""
    rows = list(csv.DictReader(open(log, encoding="utf-8")))
    span = max(int(r["end_ms"]) for r in rows) / 1000
    half = wall / 2 - (wall - span)
    last = {}
    for r in rows:
        if r["submission"]:
            last[r["submission"]] = max(last.get(r["submission"], 0), int(r["end_ms"]) / 1000)
    submissions = json.load(open(report, encoding="utf-8"))["submissions"]
    kept = [s for s in submissions if s["name"] in last and last[s["name"]] <= half]
    correct = [s for s in submissions if s["verdict"] == "correcta"]
    keptCorrect = [s for s in kept if s["verdict"] == "correcta"]
    return (f"kept by half the wall: {len(kept)} of {len(submissions)} ({100 * len(kept) / len(submissions):.0f} %), "
            f"correcta {len(keptCorrect)} of {len(correct)} ({100 * len(keptCorrect) / max(1, len(correct)):.0f} %)")


if __name__ == "__main__":
    print(split(sys.argv[1], int(sys.argv[2]), float(sys.argv[3])))
    if len(sys.argv) > 4:
        print(kept_by_half(sys.argv[1], float(sys.argv[3]), sys.argv[4]))
