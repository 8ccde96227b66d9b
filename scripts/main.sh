#!/usr/bin/env bash
# The main job on the simulated board: build, create a settings file from the profile's defaults,
# apply it to board 1 and show what the board then does (control words, pots, clock frequencies).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
tool=build/bin/bellmor
setting=${1:-build/example.BMR}

"$tool" new "$setting"
"$tool" print "$setting"
"$tool" apply "$setting"
"$tool" show
