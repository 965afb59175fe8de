#!/usr/bin/env bash
# Copies kept before every write, the history list and restore, against one
# simulated unit that keeps what it is sent. Usage: history_test.sh CLI SIM
set -u
CLI="$1"
SIM="$2"
. "$(dirname "$0")/cli_test_lib.sh"
start_sim "$tmp/sim" --no-pacing
hist="$tmp/hist"
cli() { "$CLI" --port "$port" --history-dir "$hist" "$@" </dev/null; }

cli read -o "$tmp/original" >/dev/null
sed 's/^NAME1=.*/NAME1=Beacon/' "$tmp/original.cfg" >"$tmp/beacon.cfg"
cli upload "$tmp/beacon.cfg" >/dev/null 2>"$tmp/err"; check "upload keeps a copy first" $?
[ "$(ls "$hist" | wc -l)" -eq 1 ] && grep -q "_upload.cfg$" <(ls "$hist"); check "one copy, named for its reason" $?
cli upload "$tmp/beacon.cfg" >/dev/null 2>&1
cli upload "$tmp/beacon.cfg" >/dev/null 2>&1
[ "$(ls "$hist" | wc -l)" -eq 2 ] ; check "an unchanged unit's copy is kept once" $?
cli --no-backup upload "$tmp/original.cfg" >/dev/null 2>&1
[ "$(ls "$hist" | wc -l)" -eq 2 ]; check "--no-backup keeps none" $?

"$CLI" --history-dir "$hist" history >"$tmp/list"; rc=$?
[ $rc -eq 0 ] && [ "$(wc -l <"$tmp/list")" -eq 2 ] &&
    grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}(Z|[+-][0-9]{2}:[0-9]{2})  VOLTMAST SIM  upload  /' "$tmp/list"
check "history lists each copy: time, unit, reason, path; oldest first" $?
"$CLI" --history-dir "$hist" history --unit "Another Unit" >"$tmp/none"
[ ! -s "$tmp/none" ]; check "history --unit lists that unit's only" $?

# The first copy holds the unit as it was read at the start.
first="$(head -n1 "$tmp/list" | awk '{print $NF}')"
cli restore "$first" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q "give --yes" "$tmp/err"; check "restore without a terminal or --yes exits 2" $?
cli restore "$first" --yes >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc -eq 0 ] && grep -q "^the unit holds " "$tmp/out"; check "restore uploads the copy and checks the unit holds it" $?
cli read -o "$tmp/now" >/dev/null
cmp -s "$tmp/now.cfg" "$tmp/original.cfg"; check "after the restore the unit reads as it was" $?
"$CLI" --history-dir "$hist" history | tail -n1 | grep -q "  restore  "; check "the restore kept what it replaced" $?

# An EEPROM write keeps the range it replaces, named for the unit it came from.
cli eeprom read --start 0000 --end 0020 -o "$tmp/ee.txt" >/dev/null 2>&1
cli eeprom write "$tmp/ee.txt" --start 0000 --end 0020 >/dev/null 2>&1; rc=$?
[ $rc -eq 0 ] && "$CLI" --history-dir "$hist" history | tail -n1 | grep -q '  VOLTMAST SIM  eeprom  .*\.txt$'
check "eeprom write keeps the range first, named for the unit" $?

# No copy, no write: a unit that cannot be read is not written to.
start_sim "$tmp/sim2" --no-pacing --silent
"$CLI" --port "$port" --history-dir "$tmp/hist2" upload "$tmp/beacon.cfg" </dev/null >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -ne 0 ] && [ -z "$(ls "$tmp/hist2" 2>/dev/null)" ]; check "a unit that does not answer gets neither an upload nor a copy" $?

finish
