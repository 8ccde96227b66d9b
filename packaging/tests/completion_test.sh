#!/usr/bin/env bash
# completion_test.sh TOOL COMPLETION: what the bash completion offers for lines a user types,
# with the tool's own candidates (subcommands, options, fields and the values after "=").
set -uo pipefail
tool=$1 completion=$2
source /usr/share/bash-completion/bash_completion || { echo "completion_test: no bash-completion" >&2; exit 1; }
source "$completion"
compopt() { :; }  # outside a real completion there are no options to set
bellmor() { "$tool" "$@"; }
failures=0

# offers LINE EXPECTED: the replies for LINE (the word after its last blank is completed), joined
# by "|", must be EXPECTED.
offers() {
  local line=$1 expected=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _bellmor bellmor
  local got
  got=$(IFS='|'; echo "${COMPREPLY[*]}")
  if [[ $got != "$expected" ]]; then
    echo "completion_test: '$line' offers '$got', not '$expected'" >&2
    failures=$((failures + 1))
  fi
}

offers "bellmor sh" "show"
offers "bellmor show --" "--help|--board|--json"
offers "bellmor eeprom " "read|write"
offers "bellmor cards add --kind " "bellmor"
offers "bellmor set lab.BMR channels.0.gai" "channels.0.gain="
offers "bellmor set lab.BMR channels.*.gain=10" "10|100|1000"
offers "bellmor set lab.BMR channels.2.filterType=3F" '3F\ Elliptic\ 100kHz|3F\ Linear\ Phase\ 50kHz'
offers "bellmor set lab.BMR channels.0.clockSource=External" \
  'External\ Clock\ 1|External\ Clock\ 2|External\ Clock\ 3|External\ Clock\ 4'
offers "bellmor set lab.BMR channels.5.acCouple=" "AC|DC"
exit $((failures > 0))
