#!/usr/bin/env bash
# Proves the Debian package on a fresh Debian 12 machine, as root in a clean checkout:
#   /work/shared/tools/fresh-machine 'bash packaging/check-package.sh'
# Builds the package (installing the build's packages), removes the build's development packages
# again, installs the package with apt, which must then bring every library it needs, and as an
# ordinary user creates, applies and shows a setting, draws the plots, uses the Python module,
# builds a small C program with pkg-config that opens the simulated board, runs the host with the
# plug-in and starts the configuration program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
export DEBIAN_FRONTEND=noninteractive CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}

bash scripts/setup.sh "$build" -DCMAKE_INSTALL_PREFIX=/usr
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$PWD/$build"/bellmor_*_amd64.deb)
echo "check-package: built $deb"
dpkg-deb --field "$deb" Depends Recommends

# The development packages of the build, and with them the libraries they brought.
apt-get purge -y -qq qt6-base-dev qt6-svg-dev pybind11-dev \
  python3-dev libgtest-dev libgmock-dev libgl-dev >/dev/null
apt-get autoremove -y -qq --purge >/dev/null
apt-get install -y -qq "$deb" >/dev/null
echo "check-package: installed $(dpkg-query -W -f='${Package} ${Version}' bellmor)"
# The folder for the records of applies to real cards, for the cards' users.
test "$(stat -c '%G %a' /run/bellmor)" = "bellmor 2775"

id lab >/dev/null 2>&1 || useradd --create-home --shell /bin/bash lab
install -m 644 packaging/examples/open_board.c /home/lab/open_board.c
cat > /home/lab/session.sh <<'SESSION'
set -euo pipefail
bellmor new lab.BMR
bellmor set lab.BMR 'channels.*.gain=10' channels.0.fc=2000
bellmor apply lab.BMR
bellmor show
bellmor eeprom write $(bellmor eeprom read --json | python3 -c 'import json, sys; print(*json.load(sys.stdin)["bytes"])')
bellmor calibration history
python3 -c 'import bellmor; print(bellmor.Setting().text("channels.0.gain"), bellmor.show()["programmed"])'
mkdir -p ~/.local/share/bellmor/drives/c/test   # the folder of the clock test sweep
bellmor plot --prefix lab
ls -l lab-*.png lab-*.svg
test "$(pkg-config --variable=prefix bellmor)" = /usr
cc open_board.c $(pkg-config --cflags --libs bellmor) -o open_board
./open_board
test -f /usr/share/man/man1/bellmor.1.gz
# The host with the plug-in from the library folder: it quits with status 1 if the plug-in
# cannot be loaded or bound, and after writing the picture otherwise.
plugin=$(dpkg -L bellmor | grep '/bellmor/plugins/Fernhook.so$')
QT_QPA_PLATFORM=offscreen daq-host --plugin "$plugin" --screenshot host.png
test -s host.png
# The configuration program has no option that ends it by itself: it must still be running
# after a few seconds.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 Dunmore --open lab.BMR || status=$?
test $status = 124 || { echo "Dunmore ended with status $status instead of running" >&2; exit 1; }
echo "session of $(id -un) in $HOME done"
SESSION
su - lab -c 'bash session.sh'
echo "check-package: the package works for an ordinary user"
