#!/usr/bin/env bash
# install_test.sh BUILD EXAMPLES LIBDIR CFLAGS: installs BUILD into a temporary prefix, checks the
# layout, then builds and runs the example program against the installed files through
# pkg-config and through find_package(Bellmor), on a simulated machine of its own.
set -euo pipefail
build=$1 examples=$2 libdir=$3 cflags=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install_test: $*" >&2; exit 1; }
for file in bin/bellmor include/bellmor/bellmor.h include/bellmor/lattix.h \
    include/bellmor/platform/kpci.h "$libdir/libBELLMOR.so.1" "$libdir/libLattix.so.1" \
    "$libdir/bellmor-backends/libBellmorSim.so" "$libdir/pkgconfig/bellmor.pc" \
    "$libdir/pkgconfig/lattix.pc" \
    "$libdir/cmake/Bellmor/BellmorConfig.cmake" share/man/man1/bellmor.1.gz \
    share/bash-completion/completions/bellmor libexec/bellmor/bellmor-plot \
    lib/udev/rules.d/70-bellmor.rules; do
  [ -e "$prefix/$file" ] || fail "missing $file"
done
soname=$(objdump -p "$prefix/$libdir/libBELLMOR.so.1" | awk '/SONAME/{print $2}')
[ "$soname" = libBELLMOR.so.1 ] || fail "libBELLMOR's soname is '$soname'"

# The .pc files name the prefix they were installed into.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
for name in bellmor lattix; do
  [ "$(pkg-config --variable=prefix $name)" = "$prefix" ] || fail "$name.pc does not name $prefix"
done
export LD_LIBRARY_PATH=$prefix/$libdir
export BELLMOR_SIM_STATE_DIR=$scratch/state
# shellcheck disable=SC2046
cc $cflags "$examples/open_board.c" $(pkg-config --cflags --libs bellmor) \
  -o "$scratch/open_board"
"$scratch/open_board" | grep -q "board 1 opened" || fail "open_board built with pkg-config failed"

cmake -S "$examples" -B "$scratch/cmake-example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="$cflags" >/dev/null
cmake --build "$scratch/cmake-example" >/dev/null
"$scratch/cmake-example/open_board" | grep -q "board 1 opened" ||
  fail "open_board built with find_package(Bellmor) failed"
"$prefix/bin/bellmor" cards list | grep -q bellmor || fail "the installed tool cannot list the cards"
# The tool needs no graphics library: plots come from its helper in libexec, which it finds.
if readelf -d "$prefix/bin/bellmor" | grep -Eq 'libQt6(Gui|Widgets|Charts|Svg)'; then
  fail "the installed tool links a Qt graphics library"
fi
BELLMOR_DRIVE_ROOT=$scratch/drives "$prefix/bin/bellmor" plot --prefix "$scratch/plot" >/dev/null ||
  fail "the installed tool cannot draw its plots"
[ -s "$scratch/plot-clocks.png" ] || fail "the installed tool's plot wrote no picture"
module=$(ls "$prefix"/lib/python3*/dist-packages/bellmor.*.so 2>/dev/null || true)
[ -n "$module" ] || fail "missing the Python module in lib/python3*/dist-packages"
[ -s "$(dirname "$module")/bellmor.pyi" ] || fail "missing the Python module's stubs beside it"
# An instrumented module needs the sanitizer runtimes preloaded; the Python tests do that.
if [ -z "$cflags" ]; then
  PYTHONPATH=$(dirname "$module") /usr/bin/python3 -c 'import bellmor; bellmor.Setting()' ||
    fail "the installed Python module does not load"
fi
echo "install_test: layout, pkg-config and CMake package work"
