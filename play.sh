#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in its game folder on the demo data.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
cd build/game
exec ../korsavia
