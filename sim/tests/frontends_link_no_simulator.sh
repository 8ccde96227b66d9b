#!/usr/bin/env bash
# frontends_link_no_simulator.sh TOOL DUNMORE PYTHON_MODULE: the front ends do not link the
# simulator (they reach its front-end view through the device layer's back-end seam, which loads
# it at run time), and the tool still shows what the simulated meter reads.
set -euo pipefail
tool=$1 dunmore=$2 module=$3
fail() { echo "frontends_link_no_simulator: $*" >&2; exit 1; }

for program in "$tool" "$dunmore" "$module"; do
  needed=$(readelf -d "$program" | awk '/NEEDED/ {print $5}')
  grep -q BELLMOR <<<"$needed" || fail "readelf shows no libBELLMOR among the needs of $program"
  if grep -q BellmorSim <<<"$needed"; then fail "$program needs the simulator: $needed"; fi
  if ldd "$program" | grep -q BellmorSim; then fail "ldd names the simulator for $program"; fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export BELLMOR_SIM_STATE_DIR=$scratch/state XDG_CONFIG_HOME=$scratch/config BELLMOR_PCI_BACKEND=sim
"$tool" new "$scratch/lab.BMR" >/dev/null
"$tool" apply "$scratch/lab.BMR" >/dev/null
# Every internal clock's row carries a meter reading above 0 Hz.
readings=$("$tool" show | awk '/^Internal Clock [1-4] +TP/ && $5 > 0 {n++} END {print n + 0}')
[ "$readings" = 4 ] || fail "the tool shows $readings of 4 meter readings: $("$tool" show)"
echo "frontends_link_no_simulator: no front end links the simulator; the meter shows"
