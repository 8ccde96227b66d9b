#!/bin/bash
# Checks the board library's dynamic symbol table: it defines exactly the BELLMOR_* functions and
# the four COM server exports, and of the bridge library's exports it uses exactly sixteen.
# Usage: check_exports.sh <libBELLMOR.so> <libLattix.so>
set -eu
board=$1
bridge=$2

names() { sed 's/@.*//' | sort -u; }

expected_defined=$(names <<'LIST'
BELLMOR_AC_Couple
BELLMOR_BandPassMode
BELLMOR_BypassChannel
BELLMOR_CalibrateClockRx
BELLMOR_CalibrationTable
BELLMOR_ClockFrequency
BELLMOR_ClockSource
BELLMOR_CloseBoard
BELLMOR_EEPROMRead
BELLMOR_EEPROMWrite
BELLMOR_FilterType
BELLMOR_GainLevel
BELLMOR_OpenBoard
BELLMOR_OpenBoard_I2C
BELLMOR_PacerClock
BELLMOR_TestClockFrequency
DllCanUnloadNow
DllGetClassObject
DllRegisterServer
DllUnregisterServer
LIST
)
expected_bridge=$(names <<'LIST'
I2C_Delay
I2C_Init
I2C_Lock
I2C_PollAckStart
I2C_Stop
I2C_UnLock
I2C_Write8
LATTIX_Close
LATTIX_CountCards
LATTIX_EEPROMRead
LATTIX_EEPROMWrite
LATTIX_Open
LATTIX_PulseLocalReset
LATTIX_ReadRegDWord
LATTIX_WriteRegDWord
LATTIX_WriteSpaceDWord
LIST
)

defined=$(nm -D --defined-only "$board" | awk 'NF == 3 { print $3 }' | names)
undefined=$(nm -D --undefined-only "$board" | awk '{ print $NF }' | names)
bridge_exports=$(nm -D --defined-only "$bridge" | awk 'NF == 3 { print $3 }' | names)
# Undefined names that the bridge library defines, and any LATTIX_/I2C_ name left undefined.
from_bridge=$(printf '%s\n%s\n' "$undefined" "$bridge_exports" | sort | uniq -d)
prefixed=$(printf '%s\n' "$undefined" | grep -E '^(LATTIX_|I2C_)' || true)

status=0
if [ "$defined" != "$expected_defined" ]; then
  echo "defined exports differ:"; diff <(echo "$expected_defined") <(echo "$defined") || true
  status=1
fi
if [ "$from_bridge" != "$expected_bridge" ] || [ "$prefixed" != "$expected_bridge" ]; then
  echo "imports from the bridge library differ:"; diff <(echo "$expected_bridge") <(echo "$from_bridge") || true
  status=1
fi
exit $status
