#!/usr/bin/env bash
# Prints "x" and then every byte value but NUL, 400 times over: a first
# argument of about 100 KB that the judge must reject without a crash.
bytes=$(printf '\\%03o' $(seq 255))
printf x
for _ in $(seq 400); do printf "$bytes"; done
