#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/ (the program,
# the tests, the benchmarks, the tools and the game folder build/game).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
# The compiler cache keys on paths relative to the checkout, so a fresh clone elsewhere (CI)
# reuses what earlier builds compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build
