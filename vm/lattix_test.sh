#!/usr/bin/env bash
# The bridge library over the Linux PCI back end on a real kernel: boots the test virtual machine
# with QEMU's "edu" PCI device and the uio_pci_generic module, runs lattix_vm_checks there and
# fails, saying why, unless the guest came up and every check passed.
#   vm/lattix_test.sh [BUILD_FOLDER]   (default build; the kernel package is cached in it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/run_checks.sh" lattix "${1:-$here/../build}" lattix_vm_checks lattix-vm -- \
  --module uio_pci_generic -- -device edu
