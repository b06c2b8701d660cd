#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (no display or sound card
# needed: the tests draw off-screen and play into OpenAL's null device).
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
