#!/usr/bin/env bash
# Builds the whole project with clang into build-fuzz (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage for libFuzzer) and runs each fuzz target of fuzz/ on its
# seed corpus for a bounded time: FUZZ_SECONDS each (default 60), or the targets named as
# arguments. New inputs gather in build-fuzz/fuzz-corpus/<target>, a crashing input lands in
# build-fuzz/fuzz-artifacts/. Exits 1 when a target found a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
scripts/setup.sh "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBELLMOR_FUZZ=ON -DBELLMOR_SANITIZE=ON

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The targets' own state, never the user's.
export BELLMOR_SIM_STATE_DIR="$scratch/state" XDG_CONFIG_HOME="$scratch/config"
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
mkdir -p "$build/fuzz-artifacts"
status=0
for target in "${targets[@]}"; do
  echo "== ${target}_fuzzer, ${FUZZ_SECONDS:-60} s"
  mkdir -p "$build/fuzz-corpus/$target"
  if ! "$build/bin/${target}_fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" \
      -artifact_prefix="$build/fuzz-artifacts/$target-" \
      "$build/fuzz-corpus/$target" "fuzz/corpus/$target" 2>"$scratch/$target.log"; then
    tail -n 40 "$scratch/$target.log"
    status=1
  else
    grep -E '^(#[0-9]+ +DONE|Done)' "$scratch/$target.log" || tail -n 2 "$scratch/$target.log"
  fi
done
exit $status
