#!/usr/bin/env bash
# Proves the Debian packages on a fresh Debian 12 machine, as root in a clean checkout:
#   /work/shared/tools/fresh-machine 'bash packaging/check-package.sh'
# Builds them with dpkg-buildpackage (installing the build dependencies), checks them with lintian
# (no error and no warning, also at the pedantic level), removes the build dependencies again,
# installs every package with apt, which must bring every library they need, and as an ordinary
# member of the group bellmor creates, applies and shows a setting, draws the plots, uses the
# Python module, builds a small C program with pkg-config, runs the host with the plug-in and
# starts the configuration program; root stores a boot setting and applies it. Then purges every
# package and installs them again. DEB_BUILD_OPTIONS is passed on (nocheck skips the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
say() { echo "check-package: $*"; }

# The build dependencies, from debian/control, with the tools that build and check.
apt-get update -qq
apt-get install -y -qq --no-install-recommends build-essential devscripts equivs lintian \
  >/dev/null
mk-build-deps --install --remove --tool 'apt-get -y -qq --no-install-recommends' \
  debian/control >/dev/null
out=$(mktemp -d /var/tmp/check-package-XXXXXX)
# The two-account tests run the build's programs as other accounts, which must reach the build.
chmod 755 "$out"
rm -rf "$out/src" && cp -a . "$out/src"
(cd "$out/src" && dpkg-buildpackage -us -uc -b -j"$(nproc)" >"$out/build.log" 2>&1) ||
  { grep -A40 -E '^\[ RUN|\*\*\*Failed' "$out/build.log" | grep -v '^\[       OK' | tail -150
    tail -20 "$out/build.log"; say "the build failed: $out/build.log"; exit 1; }
changes=$(ls "$out"/bellmor_*_amd64.changes)
say "built $(ls "$out"/*.deb | xargs -n1 basename | tr '\n' ' ')"

# Lintian: no error and no warning at the default and the pedantic level; the informational tags
# left are listed.
for level in "" --pedantic; do
  report=$(lintian $level --info --display-info "$changes" || true)
  if grep -E '^[EW]: ' <<<"$report"; then
    say "lintian ${level:-(default)} reports errors or warnings"; exit 1
  fi
  say "lintian ${level:-(default)}: no error, no warning"
done
lintian --pedantic --display-info "$changes" | sort -u | sed 's/^/  /' || true

# The build's own packages, and with them the libraries they brought.
apt-get purge -y -qq bellmor-build-deps >/dev/null
apt-get autoremove -y -qq --purge >/dev/null
packages=(libbellmorplatform1 liblattix1 libbellmor1 libbellmor-dev bellmor-simulator
  bellmor-common bellmor bellmor-plot dunmore daq-host python3-bellmor)

deb_of() { ls "$out/$1"_*.deb; }
install_packages() {
  local debs=()
  for p in "$@"; do debs+=("$(deb_of "$p")"); done
  apt-get install -y -qq "${debs[@]}" >/dev/null
}

# The command-line tool with its libraries brings no graphics library.
install_packages bellmor libbellmor1 liblattix1 libbellmorplatform1 bellmor-common bellmor-simulator
if dpkg-query -W -f='${Package}\n' | grep -E '^libqt6(gui|widgets|svg)6'; then
  say "the command-line tool brought a Qt graphics library"; exit 1
fi
say "the command-line tool installs without a graphics library"

install_packages "${packages[@]}"
# What a developer adds to build against libbellmor-dev with pkg-config.
apt-get install -y -qq pkg-config >/dev/null
say "installed: $(dpkg-query -W -f='${Package} ' "${packages[@]}")"

use_as_member() {
  getent group bellmor >/dev/null || { say "no group bellmor"; exit 1; }
  test "$(stat -c '%G %a' /run/bellmor)" = "bellmor 2775"
  id lab >/dev/null 2>&1 || useradd --create-home --shell /bin/bash lab
  usermod -a -G bellmor lab
  install -m 644 -o lab /usr/share/doc/libbellmor-dev/examples/open_board.c /home/lab/open_board.c
  cat >/home/lab/session.sh <<'SESSION'
set -euo pipefail
id -nG | grep -qw bellmor
bellmor new lab.BMR
bellmor set lab.BMR 'channels.*.gain=10' channels.0.fc=2000
bellmor apply lab.BMR
bellmor show
bellmor eeprom write $(bellmor eeprom read --json | python3 -c 'import json, sys; print(*json.load(sys.stdin)["bytes"])')
bellmor calibration history
python3 -c 'import bellmor; print(bellmor.Setting().text("channels.0.gain"), bellmor.show()["programmed"])'
bellmor plot --prefix lab
ls -l lab-*.png lab-*.svg
test "$(pkg-config --variable=prefix bellmor)" = /usr
cc open_board.c $(pkg-config --cflags --libs bellmor) -o open_board
./open_board
man -w bellmor Dunmore daq-host >/dev/null
# Ordinary users may look at the boot settings but not change them.
bellmor boot show
if bellmor boot clear 2>/dev/null; then echo "a user changed the boot settings" >&2; exit 1; fi
# The host with the installed plug-in: it quits with status 1 if the plug-in cannot be loaded
# or bound, and after writing the picture otherwise.
plugin=$(dpkg -L daq-host | grep '/bellmor/plugins/Fernhook.so$')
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
  # Root keeps a boot setting; the unit's command applies it (here to root's simulated board).
  bellmor boot set /home/lab/lab.BMR
  bellmor boot show | grep -q "board 1 at boot"
  BELLMOR_PCI_BACKEND=sim bellmor boot apply 2>&1 | grep -q "BOARD PROGRAMMED SUCCESSFULLY"
  bellmor boot apply --real-cards-only 2>&1 | grep -q "no real card answers"
  systemd-analyze verify /lib/systemd/system/bellmor-boot.service 2>/dev/null || true
  bellmor boot clear >/dev/null
}
use_as_member
say "the packages work for an ordinary member of the group bellmor"

apt-get purge -y -qq "${packages[@]}" >/dev/null
if dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | grep -v not-installed; then
  say "packages left after the purge"; exit 1
fi
say "purged"
install_packages "${packages[@]}"
use_as_member
say "reinstalled, and they work again"
