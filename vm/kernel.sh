#!/usr/bin/env bash
# Prints the folder where Debian's kernel package is extracted, fetching it first when the cache
# folder $1 does not hold it yet: the package that linux-image-amd64 depends on, downloaded with
# apt-get (which checks it against the signed package lists), extracted with dpkg-deb, its
# modules listed with depmod. Other
# kernels in the cache are removed once a newer one is in place.
set -euo pipefail
cache=${1:?usage: kernel.sh CACHE_FOLDER}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

package=$(apt-cache depends linux-image-amd64 2>/dev/null |
  awk '/Depends: linux-image-[0-9]/{print $2; exit}') || true
if [ -z "$package" ]; then
  # No package lists (apt-get update never ran): a kernel fetched before still serves.
  cached=$(ls -d "$cache"/linux-image-*/ 2>/dev/null | tail -n 1) || true
  if [ -n "$cached" ]; then
    echo "${cached%/}"
    exit 0
  fi
  echo "vm: apt-cache names no kernel package for linux-image-amd64 (run apt-get update)" >&2
  exit 1
fi

target=$cache/$package
if [ ! -d "$target" ]; then
  download=$(mktemp -d "$cache/download.XXXXXX")
  trap 'rm -rf "$download"' EXIT
  fetch() {
    echo "vm: fetching $package" >&2
    (cd "$download" && apt-get download -qq "$package" 2>&1 | grep -v 'unsandboxed' >&2) || true
    deb=$(ls "$download"/"$package"_*.deb 2>/dev/null | head -n 1) || true
  }
  fetch
  if [ -z "$deb" ] && [ "$(id -u)" = 0 ]; then
    # Package lists older than the archive name a version it no longer holds.
    apt-get update -qq >&2 || true
    package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
    target=$cache/$package
    if [ -d "$target" ]; then
      echo "$target"
      exit 0
    fi
    fetch
  fi
  [ -n "$deb" ] || { echo "vm: apt-get could not download $package" >&2; exit 1; }
  dpkg-deb -x "$deb" "$download/root"
  # The package leaves the modules' dependency list to its installation: make it here.
  version=$(basename "$(ls -d "$download"/root/lib/modules/*)")
  depmod -b "$download/root" "$version"
  mv "$download/root" "$target"
  for old in "$cache"/linux-image-*/; do
    [ "${old%/}" = "$target" ] || rm -rf "$old"
  done
fi
echo "$target"
