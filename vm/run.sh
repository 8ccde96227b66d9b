#!/usr/bin/env bash
# Boots Debian's own kernel under QEMU with a small initramfs that runs one program of ours as
# root, and returns that program's exit status. See vm/README.md.
#
#   vm/run.sh --program FILE [--script FILE] [--lib FILE]... [--module NAME]... [--append TEXT]
#             [--cache DIR] [--log FILE] [--timeout SECONDS] [-- QEMU ARGUMENTS...]
#
# --program  the guest program; it and the shared libraries it needs (ldd) are copied into the
#            guest, the program and the libraries of its own folder to /guest
# --script   a busybox sh script that /init runs in /guest instead of the program itself
# --lib      another library for /guest (one that the program loads with dlopen)
# --module   a module of the kernel package to load at boot, after the modules it depends on
# --append   more of the kernel's command line
# --cache    where the kernel package is downloaded and extracted (default build/vm-cache)
# --log      where the serial console is written (default a temporary file)
# --timeout  the whole run, boot included (default 150 s)
# QEMU arguments after "--" come last, e.g. "-device edu" or "-machine q35 -device intel-iommu".
#
# The guest's console is printed when the run ends. The run fails, saying why, when QEMU does not
# start, the guest does not come up, a module does not load, or the guest does not report its
# program's exit status in time. KVM is tried first where /dev/kvm can be opened; a guest that does
# not come up under KVM is booted again under QEMU's own emulation (TCG).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

program="" script="" append="" cache="" log="" timeout=150
libs=() modules=() qemu_extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --program) program=$2; shift 2 ;;
    --script) script=$2; shift 2 ;;
    --lib) libs+=("$2"); shift 2 ;;
    --module) modules+=("$2"); shift 2 ;;
    --append) append=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --) shift; qemu_extra=("$@"); break ;;
    *) echo "vm: unknown argument '$1' (see the top of $0)" >&2; exit 2 ;;
  esac
done
fail() { echo "vm: FAILED: $*" >&2; exit 1; }
[ -n "$program" ] || fail "no --program given"
[ -x "$program" ] || fail "the guest program $program is not an executable file"
cache=${cache:-$here/../build/vm-cache}
for tool in qemu-system-x86_64 busybox cpio gzip dpkg-deb apt-get ldd; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
qemu_pid=""
cleanup() {
  [ -z "$qemu_pid" ] || kill "$qemu_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
log=${log:-$work/console.log}

# --- the kernel: Debian's, the package that linux-image-amd64 depends on, kept in the cache ---
kernel_root=$("$here/kernel.sh" "$cache") || fail "no kernel package"
kernel_version=$(basename "$(ls -d "$kernel_root"/lib/modules/*)")
vmlinuz=$kernel_root/boot/vmlinuz-$kernel_version
[ -f "$vmlinuz" ] || fail "the kernel package in $kernel_root has no $vmlinuz"

# --- the initramfs ---
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,tmp,etc,guest,modules}
cp /bin/busybox "$root/bin/busybox"
printf 'root:x:0:0:root:/:/bin/sh\nuser:x:1000:1000:user:/tmp:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\nuser:x:1000:\n' >"$root/etc/group"

program_dir=$(cd "$(dirname "$program")" && pwd)
# Copies a file and the shared libraries it needs: those of the program's folder to /guest, the
# system's at their own paths (the loader among them).
copy_with_libraries() {
  local file=$1 lib missing
  missing=$(ldd "$file" | awk '/=> not found/{print $1}')
  [ -z "$missing" ] || fail "$file needs libraries that are not found: $missing"
  while read -r lib; do
    [ -n "$lib" ] || continue
    if [ "$(dirname "$lib")" = "$program_dir" ]; then
      cp -L "$lib" "$root/guest/"
    else
      cp -L --parents "$lib" "$root"
    fi
  done < <(ldd "$file" | awk '/=> \//{print $3} /^[ \t]*\/[^ ]+ \(/{print $1}')
}
cp -L "$program" "$root/guest/"
copy_with_libraries "$program"
for lib in "${libs[@]}"; do
  cp -L "$lib" "$root/guest/"
  copy_with_libraries "$lib"
done
if [ -n "$script" ]; then
  cp "$script" "$root/guest/script.sh"
else
  printf 'exec ./%s\n' "$(basename "$program")" >"$root/guest/script.sh"
fi

# The modules in load order: each after the modules it depends on (modules.dep of the package).
module_dir=$kernel_root/lib/modules/$kernel_version
declare -A loaded=()
order=()
add_module() {  # path relative to $module_dir
  local path=$1 dependency
  [ -z "${loaded[$path]:-}" ] || return 0
  loaded[$path]=1
  for dependency in $(awk -F: -v m="$path" '$1 == m {print $2}' "$module_dir/modules.dep"); do
    add_module "$dependency"
  done
  order+=("$path")
}
for name in "${modules[@]}"; do
  # Module names compare with - and _ alike, as modprobe's do.
  pattern=$(printf '%s' "$name" | sed 's/[-_]/[-_]/g')
  path=$(awk -F: '{print $1}' "$module_dir/modules.dep" | grep -E "/${pattern}\.ko(\.[a-z]+)?$" |
    head -n 1) || true
  [ -n "$path" ] || fail "the kernel $kernel_version has no module $name"
  add_module "$path"
done
for path in "${order[@]}"; do
  case $path in *.ko) ;; *) fail "$path is compressed; busybox insmod loads only plain .ko" ;; esac
  cp "$module_dir/$path" "$root/modules/"
  basename "$path" >>"$root/modules/order"
done
touch "$root/modules/order"

cat >"$root/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
chmod 1777 /tmp
echo "vm: guest up"
while read -r module; do
  insmod "/modules/$module" || { echo "vm: cannot load $module"; poweroff -f; }
done </modules/order
export PATH=/bin LD_LIBRARY_PATH=/guest
cd /guest
sh ./script.sh
echo "vm: guest exit $?"
poweroff -f
EOF
chmod +x "$root/init"
initrd=$work/initrd.gz
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$initrd"

# --- the boot ---
started=$SECONDS
# Starts QEMU with the accelerator $1 and waits for the guest: 0 when it reported its exit status,
# 3 when it did not come up within $2 seconds, 1 on any other failure (said on standard error).
boot() {
  local accel=$1 boot_limit=$2 begin=$SECONDS
  : >"$log"
  qemu-system-x86_64 -accel "$accel" -m 512 -smp 1 -nodefaults -no-user-config -display none \
    -monitor none -serial "file:$log" -no-reboot -kernel "$vmlinuz" -initrd "$initrd" \
    -append "console=ttyS0 panic=-1 quiet $append" "${qemu_extra[@]}" 2>"$work/qemu.err" &
  qemu_pid=$!
  local up=0
  while kill -0 "$qemu_pid" 2>/dev/null; do
    if [ $up = 0 ] && grep -q '^vm: guest up' "$log"; then
      up=1
      echo "vm: the guest came up under $accel in $((SECONDS - begin)) s" >&2
    fi
    if grep -q '^vm: guest exit' "$log"; then break; fi
    if [ $up = 0 ] && [ $((SECONDS - begin)) -ge "$boot_limit" ]; then
      kill "$qemu_pid" 2>/dev/null; wait "$qemu_pid" 2>/dev/null || true; qemu_pid=""
      return 3
    fi
    if [ $((SECONDS - started)) -ge "$timeout" ]; then
      kill "$qemu_pid" 2>/dev/null; wait "$qemu_pid" 2>/dev/null || true; qemu_pid=""
      echo "vm: FAILED: the guest did not finish within $timeout s" >&2
      return 1
    fi
    sleep 0.2
  done
  wait "$qemu_pid" 2>/dev/null || true
  qemu_pid=""
  if [ $up = 0 ] && grep -q '^vm: guest up' "$log"; then
    up=1
    echo "vm: the guest came up under $accel" >&2
  fi
  if grep -q '^vm: guest exit' "$log"; then return 0; fi
  if [ $up = 0 ]; then
    [ ! -s "$work/qemu.err" ] || sed 's/^/qemu: /' "$work/qemu.err" >&2
    return 3
  fi
  echo "vm: FAILED: the guest stopped without reporting its program's exit status" >&2
  return 1
}

status=3
if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
  boot kvm 10 || status=$?
  [ $status != 3 ] || echo "vm: the guest did not come up under KVM; trying TCG" >&2
fi
if [ $status = 3 ]; then
  status=0
  boot tcg $((timeout - (SECONDS - started))) || status=$?
fi
tr -d '\r' <"$log"
[ $status != 3 ] || fail "the guest did not come up (kernel $kernel_version; console above)"
if grep -q '^vm: cannot load' "$log"; then fail "a module did not load (console above)"; fi
[ $status = 0 ] || exit 1
rc=$(sed -n 's/^vm: guest exit \([0-9]*\).*/\1/p' "$log" | tr -d '\r' | tail -n 1)
echo "vm: the guest program exited with $rc after $((SECONDS - started)) s" >&2
exit "$rc"
