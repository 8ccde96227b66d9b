#!/usr/bin/env bash
# The bridge library over the VFIO back end on a real kernel: boots the test virtual machine with
# an IOMMU (QEMU's intel-iommu, intel_iommu=on) and QEMU's "edu" PCI device with a 32-bit DMA
# mask, loads the VFIO modules, runs vfio_vm_checks there and fails, saying why, unless the guest
# came up and every check passed, as root and as the account that owns the group's node.
#   vm/vfio_test.sh [BUILD_FOLDER]   (default build; the kernel package is cached in it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
program=$build/bin/vfio_vm_checks
fail() { echo "vm-vfio: FAILED: $*" >&2; exit 1; }
[ -x "$program" ] || fail "$program is not built"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
modules=()
for module in irqbypass vfio vfio_virqfd vfio_iommu_type1 vfio-pci-core vfio-pci; do
  modules+=(--module "$module")
done
# Interrupt remapping needs the split interrupt controller under KVM; QEMU's own emulation takes
# it as well.
"$here/run.sh" --program "$program" "${modules[@]}" --append "intel_iommu=on" \
  --cache "$build/vm-cache" --log "$log" -- \
  -machine q35,kernel-irqchip=split -device intel-iommu,intremap=on \
  -device edu,dma_mask=0xffffffff || status=$?
clean=$(tr -d '\r' <"$log")
for prefix in vfio-vm-root vfio-vm; do
  summary=$(grep "^$prefix: " <<<"$clean" | tail -n 1) || true
  [ -n "$summary" ] || fail "the guest program printed no line \"$prefix: ...\" (exit status $status; console above)"
done
failures=$(grep '^FAILED - ' <<<"$clean") || true
[ -z "$failures" ] || fail "checks failed in the guest:"$'\n'"$failures"
[ "$status" = 0 ] || fail "the run ended with status $status"
echo "vm-vfio: $(grep '^vfio-vm: ' <<<"$clean" | tail -n 1 | sed 's/^vfio-vm: //') as the owner, $(grep '^vfio-vm-root: ' <<<"$clean" | tail -n 1 | sed 's/^vfio-vm-root: //') as root"
