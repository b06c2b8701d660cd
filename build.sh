#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/ (the program,
# the tests, the benchmarks, the tools and the game folder build/game).
#
#   ./build.sh            the normal build (gcc) into build/
#   ./build.sh sanitize   the sanitizer and fuzz build (clang, AddressSanitizer,
#                         UndefinedBehaviorSanitizer, libFuzzer) into build-asan/, no benchmarks
# Both compile through ccache when it is installed.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
# The compiler cache (CMakeLists.txt uses it when present) keys on paths relative to the checkout,
# so a fresh clone elsewhere (CI) reuses what earlier builds compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
case "${1:-}" in
    "")
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
        cmake --build build
        ;;
    sanitize)
        cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DKORSAVIA_SANITIZE=ON -DKORSAVIA_FUZZ=ON -DKORSAVIA_BENCH=OFF > /dev/null
        cmake --build build-asan
        ;;
    *)
        echo "usage: $0 [sanitize]" >&2
        exit 2
        ;;
esac
