#!/usr/bin/env bash
# Runs one of our guest programs of checks in the test virtual machine and fails, saying why,
# unless the guest came up, the program printed each of its summary lines ("PREFIX: N passed, M
# failed") and no line starts with "FAILED - ".
#   vm/run_checks.sh NAME BUILD_FOLDER PROGRAM PREFIX... -- RUN.SH ARGUMENTS...
# NAME starts this script's own lines ("vm-NAME: ..."); the kernel package is cached in the build
# folder; the arguments after "--" go to run.sh after the program, the cache and the log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1 build=$(cd "$2" && pwd) program=$build/bin/$3
shift 3
prefixes=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do prefixes+=("$1"); shift; done
[ $# -gt 0 ] && shift
fail() { echo "vm-$name: FAILED: $*" >&2; exit 1; }
[ -x "$program" ] || fail "$program is not built"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$here/run.sh" --program "$program" --cache "$build/vm-cache" --log "$log" "$@" || status=$?
console=$(tr -d '\r' <"$log")
results=()
for prefix in "${prefixes[@]}"; do
  summary=$(grep "^$prefix: " <<<"$console" | tail -n 1) || true
  [ -n "$summary" ] || fail "the guest program printed no line \"$prefix: ...\" (exit status $status; console above)"
  results+=("$summary")
done
failures=$(grep '^FAILED - ' <<<"$console") || true
[ -z "$failures" ] || fail "checks failed in the guest:"$'\n'"$failures"
[ "$status" = 0 ] || fail "the run ended with status $status after: ${results[*]}"
printf 'vm-%s: %s\n' "$name" "$(IFS=';'; echo "${results[*]}" | sed 's/;/; /g')"
