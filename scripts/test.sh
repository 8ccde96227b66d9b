#!/usr/bin/env bash
# Installs, builds and runs every test twice: in a normal build and under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the tests that run threads once more under ThreadSanitizer.
# After the normal build, the bridge library's checks run on a real kernel in a virtual machine.
# Tests run on temporary simulated machines, never on the user's own.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export BELLMOR_SIM_STATE_DIR="$scratch/state" BELLMOR_DRIVE_ROOT="$scratch/drives"
export XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen
# Never a real card, also on a machine that has one; the Linux back end's tests choose it themselves.
export BELLMOR_PCI_BACKEND=sim

run_suite() {
  local build=$1
  shift
  scripts/setup.sh "$build" "$@"
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
}

run_suite build
# The Linux PCI back ends on a real kernel: Debian's own kernel under QEMU, against PCI devices
# that QEMU emulates (vm/README.md): sysfs and uio_pci_generic, then VFIO with an IOMMU.
vm/lattix_test.sh build
vm/vfio_test.sh build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DBELLMOR_SANITIZE=ON

# ThreadSanitizer: only the test programs with threads are built, and only their threaded tests
# run (interrupt waits ended from another thread on either back end, mapped accesses racing
# driver requests).
threaded='^bridge\.Events\.|^bridge\.LinuxPciInterruptTest\.|^sim\.InterruptTest\.'
threaded+='|^sim\.TransferTest\.MappedAccessWaits'
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBELLMOR_WERROR=ON \
  -DBELLMOR_TSAN=ON >/dev/null
cmake --build build-tsan --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
  --target lattix_tests lattix_linux_pci_tests sim_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --timeout 300 \
  --no-tests=error -R "$threaded"
