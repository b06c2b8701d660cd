#!/usr/bin/env bash
# Installs what is missing, builds what playing needs (the program and its game folder, with the
# content tools that make the game folder's data; no test, fuzz or benchmark program), and starts
# the game in its game folder on the demo data.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh play
cd build/game
exec ../korsavia
