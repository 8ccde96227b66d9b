#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (as root), then configures and builds
# into the folder given as $1 (default: build) with any further CMake arguments. The build runs
# $CMAKE_BUILD_PARALLEL_LEVEL jobs, else one per processor.
set -euo pipefail
cd "$(dirname "$0")/.."

# One package a line, grouped by the part of the build that needs it.
packages=(
  # toolchain and tests
  build-essential
  cmake
  ninja-build
  pkg-config
  libgtest-dev
  libgmock-dev
  # Qt: the settings core, the tool and the windowed programs
  qt6-base-dev
  libgl-dev
  # the tool's drawing helper (plots as PNG and SVG)
  qt6-svg-dev
  # the Python module and its tests
  python3-dev
  pybind11-dev
  python3-pytest
  python3-mypy
  # the tool's bash completion and its test
  bash-completion
  # the Debian package (dpkg-shlibdeps) and the install test (objdump)
  dpkg-dev
  file
  binutils
  # the VFIO back end: the kernel's interface header <linux/vfio.h>
  linux-libc-dev
  # the window layer and the host: a virtual display to run daq-host on a machine without one
  xvfb
  # Dunmore: the lock-key indicators of its status bar read the X keyboard
  libx11-dev
  # the test virtual machine (vm/): QEMU, a static busybox for its initramfs, and for Debian's
  # kernel package the tools that extract it and list its modules
  qemu-system-x86
  busybox-static
  cpio
  kmod
  # the fuzz targets (scripts/fuzz.sh): clang and its libFuzzer
  clang
  libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBELLMOR_WERROR=ON "$@" >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
