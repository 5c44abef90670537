#!/usr/bin/env bash
# Gradescope runs this once, as root, on its Ubuntu image, with this project
# unpacked in /autograder/source: it installs what the grader needs and
# builds it, the project's own solution and reference included.
set -euo pipefail
cd "${AUTOGRADER_ROOT:-/autograder}/source"
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends make
tools/install-deps grade
cmake --preset default
cmake --build build -j "$(nproc)"
