#!/usr/bin/env bash
# The bridge library over the VFIO back end on a real kernel: boots the test virtual machine with
# an IOMMU (QEMU's intel-iommu, intel_iommu=on) and QEMU's "edu" PCI device with a 32-bit DMA
# mask, loads the VFIO modules, runs vfio_vm_checks there and fails, saying why, unless the guest
# came up and every check passed, as root and as the account that owns the group's node.
#   vm/vfio_test.sh [BUILD_FOLDER]   (default build; the kernel package is cached in it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
modules=()
for module in irqbypass vfio vfio_virqfd vfio_iommu_type1 vfio-pci-core vfio-pci; do
  modules+=(--module "$module")
done
# Interrupt remapping needs the split interrupt controller under KVM; QEMU's own emulation takes
# it as well.
exec "$here/run_checks.sh" vfio "${1:-$here/../build}" vfio_vm_checks vfio-vm-root vfio-vm -- \
  "${modules[@]}" --append intel_iommu=on -- \
  -machine q35,kernel-irqchip=split -device intel-iommu,intremap=on \
  -device edu,dma_mask=0xffffffff
