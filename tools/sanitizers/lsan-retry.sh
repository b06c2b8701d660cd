#!/usr/bin/env bash
# Runs one program of the sanitizer build (ctest puts it before every test command). When
# LeakSanitizer's own stop-the-world tracer crashes at exit ("Tracer caught signal", an
# intermittent fault of the sanitizer runtime under load, not a leak report), the program runs
# once more; any other failure, a leak report included, stands as it is.
set -u
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
{ "$@" 2>&1 1>&3 3>&- | tee "$log" >&2; } 3>&1     # stderr copied aside, stdout as it is
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$log" &&
   grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
    echo "lsan-retry: LeakSanitizer's tracer crashed at exit; running the program once more" >&2
    "$@"
    exit $?
fi
exit "$status"
