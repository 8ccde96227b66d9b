#!/usr/bin/env bash
# The bridge library over the Linux PCI back end on a real kernel: boots the test virtual machine
# with QEMU's "edu" PCI device and the uio_pci_generic module, runs lattix_vm_checks there and
# fails, saying why, unless the guest came up and every check passed.
#   vm/lattix_test.sh [BUILD_FOLDER]   (default build; the kernel package is cached in it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
program=$build/bin/lattix_vm_checks
fail() { echo "vm-lattix: FAILED: $*" >&2; exit 1; }
[ -x "$program" ] || fail "$program is not built"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$here/run.sh" --program "$program" --module uio_pci_generic --cache "$build/vm-cache" \
  --log "$log" -- -device edu || status=$?
summary=$(tr -d '\r' <"$log" | grep '^lattix-vm: ' | tail -n 1) || true
[ -n "$summary" ] || fail "the guest program reported no result (exit status $status; console above)"
failures=$(tr -d '\r' <"$log" | grep '^FAILED - ') || true
[ -z "$failures" ] || fail "checks failed in the guest:"$'\n'"$failures"
[ "$status" = 0 ] || fail "the run ended with status $status after: $summary"
echo "vm-lattix: ${summary#lattix-vm: }"
