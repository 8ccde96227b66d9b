#!/usr/bin/env bash
# Builds into the folder given as $1 (default: build) and runs the benchmarks on a temporary
# simulated machine; each prints its figures, between two measures of the machine's pauses.
# Exits 1 when a benchmark reported a fault (line changes closer than prescribed, a sequence that
# differs from the prescribed one).
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export BELLMOR_SIM_STATE_DIR="$scratch/state" BELLMOR_DRIVE_ROOT="$scratch/drives"
export XDG_CONFIG_HOME="$scratch/config"

build=${1:-build}
scripts/setup.sh "$build"
status=0
# The machine's own pauses, before and after: they stretch the ratios, not the median margins.
echo "== machine_pauses, before"
"$build"/bin/machine_pauses
for bench in "$build"/bin/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" || status=1
done
echo "== machine_pauses, after"
"$build"/bin/machine_pauses
exit $status
