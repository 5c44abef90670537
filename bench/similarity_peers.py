#!/usr/bin/env python3
"""Ranks the pairs of a planted class by three detectors against its truth.

  similarity_peers.py TRUTH NAME=SCORES... [--threshold NAME=SHARE]

TRUTH is similarity_class.py's truth.tsv; each SCORES file holds lines
"a<TAB>b<TAB>score" (a pair left out scores 0). For each detector it prints
the copies ranked above its first independent pair, and the precision and
recall at its best F1 (and at a given threshold).
"""
import itertools
import sys


def read(path):
    scores = {}
    for line in open(path):
        a, b, score = line.rstrip("\n").split("\t")
        key = tuple(sorted((a, b)))
        scores[key] = max(scores.get(key, 0.0), float(score))
    return scores


def figures(truth, scores, everyone):
    pairs = sorted(((scores.get(p, 0.0), p) for p in itertools.combinations(sorted(everyone), 2)),
                   key=lambda x: (-x[0], x[1]))
    first_false = next(i for i, (_, p) in enumerate(pairs) if p not in truth)
    above = sum(1 for _, p in pairs[:first_false] if p in truth)
    best = (0.0, 0.0, 0.0, 0.0)
    found = 0
    for i, (score, p) in enumerate(pairs):
        found += p in truth
        if i + 1 < len(pairs) and pairs[i + 1][0] == score:
            continue  # a threshold takes every pair of a score or none
        if score <= 0:
            break
        precision, recall = found / (i + 1), found / len(truth)
        f1 = 2 * precision * recall / (precision + recall) if found else 0.0
        if f1 > best[0]:
            best = (f1, precision, recall, score)
    return above, first_false, best, pairs[first_false]


def at(truth, scores, threshold):
    chosen = {p for p, s in scores.items() if s >= threshold}
    hits = len(chosen & truth)
    return (hits / len(chosen) if chosen else 0.0), hits / len(truth)


def main():
    args = sys.argv[1:]
    thresholds = {}
    if "--threshold" in args:
        i = args.index("--threshold")
        for given in args[i + 1:]:
            name, share = given.split("=")
            thresholds[name] = float(share)
        args = args[:i]
    truth_path, tools = args[0], [a.split("=", 1) for a in args[1:]]
    truth, everyone = set(), set()
    for line in open(truth_path):
        a, b, _ = line.rstrip("\n").split("\t")
        truth.add(tuple(sorted((a, b))))
    names_path = truth_path.replace("truth.tsv", "names.txt")
    everyone = {line.strip() for line in open(names_path) if line.strip()}
    print("%d files, %d planted copy pairs, %d independent pairs" %
          (len(everyone), len(truth), len(everyone) * (len(everyone) - 1) // 2 - len(truth)))
    for name, path in tools:
        scores = read(path)
        above, rank, (f1, precision, recall, cut), first = figures(truth, scores, everyone)
        line = ("%-6s copies above the first independent pair: %2d of %d (that pair %s and %s, %.3f); "
                "best F1 %.3f (precision %.3f, recall %.3f, from %.3f)" %
                (name, above, len(truth), first[1][0], first[1][1], first[0], f1, precision, recall, cut))
        if name in thresholds:
            p, r = at(truth, scores, thresholds[name])
            line += "; at its threshold %.2f: precision %.3f, recall %.3f" % (thresholds[name], p, r)
        print(line)


if __name__ == "__main__":
    main()
