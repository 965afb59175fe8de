#!/usr/bin/env bash
# --json of every command that takes it, against simulated units: one document
# on stdout of the command's shape (keys, types, counts), exit codes as
# without it, nothing on stdout when refused. Usage: json_test.sh CLI SIM
set -u
CLI="$1"
SIM="$2"
. "$(dirname "$0")/cli_test_lib.sh"
shape="$(dirname "$0")/json_shape.py"
start_sim "$tmp/silent" --silent
silent="$port"
start_sim "$tmp/unit" --no-pacing --fault 5:4 --fault 20:1 --diag 3:15:2:25:1 --diag 20:4
hist="$tmp/hist"
cli() { "$CLI" --port "$port" --history-dir "$hist" "$@" </dev/null; }

# Files for diff, check and history: one copy kept by an upload.
cli read -o "$tmp/unit.cfg" >/dev/null
sed -e 's/^MAX_CURRENT3=.*/MAX_CURRENT3=133/' "$tmp/unit.cfg" >"$tmp/changed.cfg"
cli upload "$tmp/unit.cfg" >/dev/null 2>&1
was="$(sed -n 's/^MAX_CURRENT3=//p' "$tmp/unit.cfg" | tr -d '\r')"
amps="$((was / 10)).$((was % 10)) A"
name="$(sed -n '/^\[OUTPUT\]/,/^\[/s/^NAME5=//p' "$tmp/unit.cfg" | tr -d '\r')"

# what | shape | exit | what must hold of d | arguments
while IFS='|' read -r what kind rc_expected holds args; do
    # shellcheck disable=SC2086
    eval "cli $args" >"$tmp/out" 2>"$tmp/err"; rc=$?
    [ $rc -eq "$rc_expected" ] && python3 "$shape" "$kind" "$holds" <"$tmp/out" 2>"$tmp/why"; ok=$?
    [ $ok -eq 0 ] || echo "  exit $rc, $(cat "$tmp/why") $(head -c 300 "$tmp/err")"
    check "$what" $ok
done <<ROWS
--version --json|version|0|d['program'] == 'voltmast-cli'|--version --json
--json before --version|version|0|True|--json --version
status|status|0|d['channels'][4]['fault'] == 'OPEN' and d['channels'][19]['current'] is None and d['channels'][0]['channel'] == 1|--json status
status --json after the word|status|0|True|status --json
status --names: the outputs' names from the configuration|status|0|d['channels'][4]['name'] == '$name' and all(c['name'] for c in d['channels'])|status --names --json
diag|diag|0|d[2] == {'channel': 3, 'short': 15, 'trip': 2, 'trip_level': 10.0, 'low_current': 1} and d[19]['short'] == 4 and d[19]['trip'] is None|diag --json
errors: the entries|errors|0|len(d) == 2 and d[0]['data'] == [10, 255]|errors --json
errors --reset: none left|errors|0|d == []|errors --reset --json
setup stores and reads back|setup|0|d == {'serial': 4000000000, 'week': 7, 'year': 2009, 'hardware': 3}|setup --serial 4000000000 --week 7 --year 2009 --hardware 3 --json
setup reads|setup|0|d['serial'] == 4000000000|setup --json
calibration show|calibration|0|[c['channel'] for c in d] == list(range(1, 19))|calibration show --json
calibration --json show|calibration|0|True|calibration --json show
ping: one document at the end|ping|0|d['sent'] == 3 and d['ok'] == 3 and len(d['pings']) == 3 and d['min_ms'] <= d['avg_ms'] <= d['max_ms']|ping --count 3 --interval 1 --json
diff: one difference, exit 1|differences|1|d == [{'section': 'OUTPUT', 'key': 'MAX_CURRENT3', 'a': '$amps', 'b': '13.3 A'}]|--json diff "$tmp/unit.cfg" "$tmp/changed.cfg"
diff of equal files: an empty list, exit 0|differences|0|d == []|--json diff "$tmp/unit.cfg" "$tmp/unit.cfg"
check: unit against file, exit 1|differences|1|d == [{'section': 'OUTPUT', 'key': 'MAX_CURRENT3', 'a': '$amps', 'b': '13.3 A'}]|--json check "$tmp/changed.cfg"
history|history|0|len(d) == 1 and d[0]['reason'] == 'upload' and d[0]['unit'] == 'VOLTMAST SIM'|--json history
list|list|0|'$port' in d|--json list
ROWS

# Wrong and lost echoes: exit 1 as without --json, the document still whole.
unit_port="$port"
start_sim "$tmp/pinged" --no-pacing --ping-corrupt-every 3 --ping-drop-every 4
"$CLI" --port "$port" ping --count 4 --interval 1 --json >"$tmp/out" 2>/dev/null; rc=$?
[ $rc -eq 1 ] && python3 "$shape" ping "([p['result'] for p in d['pings']] == ['ok', 'ok', 'wrong', 'lost'] and
    d['pings'][3]['ms'] is None and (d['ok'], d['wrong'], d['lost']) == (2, 1, 1))" <"$tmp/out"
check "ping: wrong and lost echoes in the document, exit 1" $?
port="$unit_port"

cli status --names >"$tmp/out" 2>/dev/null; rc=$?
[ $rc -eq 0 ] && grep -q "^channel 5 ($name): " "$tmp/out"; check "status --names: the lines name the outputs too" $?

# Refused or failed: exit codes as without --json and nothing on stdout.
while IFS='|' read -r what rc_expected args; do
    # shellcheck disable=SC2086
    eval "$CLI $args" >"$tmp/out" 2>"$tmp/err" </dev/null; rc=$?
    [ $rc -eq "$rc_expected" ] && [ ! -s "$tmp/out" ] && [ -s "$tmp/err" ]; ok=$?
    [ $ok -eq 0 ] || echo "  exit $rc, stdout: $(head -c 200 "$tmp/out")"
    check "$what" $ok
done <<ROWS
a command without JSON output is refused|2|--port "$port" --json read -o "$tmp/x.cfg"
calibration zero takes no --json|2|--port "$port" calibration zero --json
status of a silent unit|1|--port "$silent" status --json
diag of a silent unit|1|--port "$silent" diag --json
diff of a missing file|2|--json diff "$tmp/none.cfg" "$tmp/unit.cfg"
ROWS

finish
