#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (no display or sound card
# needed: the tests draw off-screen and play into OpenAL's null device). Then the same again
# under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, leak checking on): the
# tests, the replay of every fuzz corpus, a few seconds of fuzzing per target (an input that
# takes longer than a few seconds is a finding, fuzz/CMakeLists.txt), and the real program for
# 300 frames, off-screen and in an X window (Xvfb: the window system's libraries load only
# there). Any report fails the run; a program whose leak checker crashed at exit without a
# report runs once more (tools/sanitizers/lsan-retry.sh). Arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")"
jobs="$(nproc)"

./build.sh
(cd build && ctest --output-on-failure -j "$jobs" "$@")

./build.sh sanitize
source tools/sanitizers/env.sh
(cd build-asan && ctest --output-on-failure -j "$jobs" "$@")
echo "Running the program for 300 frames under the sanitizers"
(cd build-asan/game && KORSAVIA_MAX_FRAMES=300 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
    timeout 600 ../../tools/sanitizers/lsan-retry.sh ../korsavia)
echo "Running the program for 300 frames in an X window (Xvfb) under the sanitizers"
(cd build-asan/game && KORSAVIA_MAX_FRAMES=300 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1024x768x24" timeout 600 ../../tools/sanitizers/lsan-retry.sh ../korsavia)
echo "Sanitizer run: no reports"
