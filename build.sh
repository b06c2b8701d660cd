#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
#
#   ./build.sh            the normal build (gcc) of everything into build/: the program, the
#                         tests, the benchmarks, the tools and the game folder build/game
#   ./build.sh play       the same build of what playing needs alone: the program and the game
#                         folder, with the content tools that make its data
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
    ""|play)
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
        if [ "${1:-}" = play ]; then
            cmake --build build --target korsavia game_folder
        else
            cmake --build build
        fi
        ;;
    sanitize)
        cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DKORSAVIA_SANITIZE=ON -DKORSAVIA_FUZZ=ON -DKORSAVIA_BENCH=OFF > /dev/null
        cmake --build build-asan
        ;;
    *)
        echo "usage: $0 [play|sanitize]" >&2
        exit 2
        ;;
esac
