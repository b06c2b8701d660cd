#!/usr/bin/env bash
# Runs one fuzz target for as long as wanted, under the sanitizers:
#
#   tools/fuzz.sh TARGET SECONDS [more libFuzzer options]
#
# TARGET is the name of a file fuzz/TARGET.cpp. The run starts from the seed corpus
# fuzz/corpus/TARGET/ and keeps the inputs it finds in build-asan/fuzz/found/TARGET/ (the source
# corpus is never written). A crash leaves its input there as crash-<hash>; once mended, copy it
# into fuzz/corpus/TARGET/ under a name that says what it was, so the replay keeps trying it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ] || [ ! -f "fuzz/$1.cpp" ]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options]; targets:" $(cd fuzz && ls *.cpp | sed 's/\.cpp$//') >&2
    exit 2
fi
target="$1"
seconds="$2"
shift 2
./build.sh sanitize > /dev/null
source tools/sanitizers/env.sh
found="$PWD/build-asan/fuzz/found/$target"       # absolute: the targets change the working folder
mkdir -p "$found"
# An input that runs longer than the suite allows one is a finding here too (timeout-<hash>).
input_seconds="$(sed -n 's/^KORSAVIA_FUZZ_INPUT_SECONDS:STRING=//p' build-asan/CMakeCache.txt)"
exec "build-asan/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout="${input_seconds:?not configured}" \
    -max_len=65536 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$found/" -dict="$PWD/fuzz/dictionaries/numbers.dict" "$@" "$found" \
    "$PWD/fuzz/corpus/$target"
