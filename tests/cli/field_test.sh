#!/usr/bin/env bash
# diff, check, dbc and log end to end against a simulated unit.
# Usage: field_test.sh CLI SIM
set -u
CLI="$1"
SIM="$2"
. "$(dirname "$0")/cli_test_lib.sh"
start_sim "$tmp/sim" --no-pacing

"$CLI" --port "$port" read -o "$tmp/unit.cfg" >/dev/null; check "read the unit" $?
sed -e 's/^MAX_CURRENT3=.*/MAX_CURRENT3=133/' "$tmp/unit.cfg" >"$tmp/changed.cfg"
sed -e 's/^\(MAX_CURRENT3=\)\(.*\)$/\1\2/' "$tmp/unit.cfg" >"$tmp/same.cfg"
# The file holds tenths of an ampere; the lines show amperes as the output page does.
was="$(sed -n 's/^MAX_CURRENT3=//p' "$tmp/unit.cfg" | tr -d '\r')"
line="OUTPUT.MAX_CURRENT3: $((was / 10)).$((was % 10)) A -> 13.3 A"

out="$("$CLI" diff "$tmp/unit.cfg" "$tmp/changed.cfg")"; rc=$?
[ $rc -eq 1 ] && [ "$out" = "$line" ]
check "diff names the one changed value in amperes and exits 1 ($out)" $?
out="$("$CLI" diff "$tmp/unit.cfg" "$tmp/same.cfg")"; rc=$?
[ $rc -eq 0 ] && [ -z "$out" ]; check "diff of equal files prints nothing and exits 0" $?
printf '[OUTPUT]\nMAX_CURRENT3=12x\n' >"$tmp/bad.cfg"
"$CLI" diff "$tmp/unit.cfg" "$tmp/bad.cfg" >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && [ ! -s "$tmp/out" ] && grep -q 'bad.cfg' "$tmp/err"; check "diff of a refused file exits 2 naming it" $?

out="$("$CLI" --port "$port" check "$tmp/changed.cfg")"; rc=$?
[ $rc -eq 1 ] && [ "$out" = "$line" ]; check "check finds the unit's one different value ($out)" $?
# Times, ON timers, flash times, thresholds and refresh times carry their units too.
sed -e 's/^ON_TIME5=.*/ON_TIME5=0/' -e 's/^PEAK_TIME2=.*/PEAK_TIME2=15/' -e 's/^FLASH_TIME1=.*/FLASH_TIME1=4/' \
    -e 's/^LOW_TRIG=.*/LOW_TRIG=11.5/' -e 's/^REFRESS_TIME=.*/REFRESS_TIME=250/' "$tmp/unit.cfg" >"$tmp/units.cfg"
sed -e 's/^ON_TIME5=.*/ON_TIME5=25/' -e 's/^PEAK_TIME2=.*/PEAK_TIME2=7/' -e 's/^FLASH_TIME1=.*/FLASH_TIME1=12/' \
    -e 's/^LOW_TRIG=.*/LOW_TRIG=12.0/' -e 's/^REFRESS_TIME=.*/REFRESS_TIME=100/' "$tmp/unit.cfg" >"$tmp/units2.cfg"
"$CLI" diff "$tmp/units.cfg" "$tmp/units2.cfg" >"$tmp/out"; rc=$?
[ $rc -eq 1 ] && grep -qx 'OUTPUT.ON_TIME5: CONT. -> 2.5 s' "$tmp/out" && grep -qx 'OUTPUT.PEAK_TIME2: 1.5 s -> 0.7 s' "$tmp/out" &&
    grep -qx 'FLASH.FLASH_TIME1: 400 ms -> 1200 ms' "$tmp/out" && grep -qx 'LOW_BATTERY.LOW_TRIG: 11.5 V -> 12.0 V' "$tmp/out" &&
    [ "$(grep -c '^CAN_EXPORT_[234].REFRESS_TIME: 250 ms -> 100 ms$' "$tmp/out")" -eq 3 ] && [ "$(wc -l <"$tmp/out")" -eq 7 ]
check "diff shows each value with its unit" $?

"$CLI" --port "$port" upload "$tmp/changed.cfg" >/dev/null 2>&1
out="$("$CLI" --port "$port" check "$tmp/changed.cfg")"; rc=$?
[ $rc -eq 0 ] && [ -z "$out" ]; check "check passes once the unit holds the file" $?

sed -e 's/^ENABLED=0$/ENABLED=1/' "$tmp/unit.cfg" >"$tmp/export.cfg"
"$CLI" dbc "$tmp/export.cfg" -o "$tmp/unit.dbc" >/dev/null; rc=$?
[ $rc -eq 0 ] && grep -q '^BU_: Voltmast' "$tmp/unit.dbc" && [ "$(grep -c '^BO_ ' "$tmp/unit.dbc")" -eq 4 ] &&
    [ "$(grep -c '^BA_ "GenMsgCycleTime" BO_ ' "$tmp/unit.dbc")" -eq 4 ]
check "dbc writes the four enabled exports" $?
"$CLI" dbc "$tmp/bad.cfg" -o "$tmp/bad.dbc" >/dev/null 2>&1; rc=$?
[ $rc -eq 2 ] && [ ! -e "$tmp/bad.dbc" ]; check "dbc of a refused file writes nothing" $?

"$CLI" --port "$port" log --seconds 2 -o "$tmp/log.csv" >/dev/null; rc=$?
rows=$(($(wc -l <"$tmp/log.csv") - 1))
[ $rc -eq 0 ] && head -n1 "$tmp/log.csv" | grep -q '^time,total current \[A\],battery \[V\],temperature \[C\],1: ' &&
    [ "$rows" -ge 2 ] && sed -n 2p "$tmp/log.csv" | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}(Z|[+-][0-9]{2}:[0-9]{2}),'
check "log writes a header and timed rows ($rows)" $?
"$CLI" --port "$port" log --seconds -1 >/dev/null 2>&1; check "log refuses negative seconds" $(( $? == 2 ? 0 : 1 ))

finish
