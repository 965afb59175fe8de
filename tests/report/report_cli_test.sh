#!/usr/bin/env bash
# voltmast-cli report end to end, with no display: a PDF of a random unit's
# file read back with pdftotext (every name and identifier there), the HTML
# checked as XML, --unit against the simulated unit, and the refusals.
# Usage: report_cli_test.sh CLI SIM
set -u
CLI="$1"
SIM="$2"
. "$(dirname "$0")/../cli/cli_test_lib.sh"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb # what a desktop session sets; the command must not need it
start_sim "$tmp/sim" --no-pacing --config-seed 11

out="$("$CLI" --port "$port" read -o "$tmp/unit.cfg")"; check "read a random configuration" $?
unit="${out#name: }"

# pdftotext writes ligatures as one character; a reader searches "fi" either way.
pdf_text() {
    pdftotext "$1" - | sed -e 's/ﬁ/fi/g' -e 's/ﬂ/fl/g' -e 's/ﬀ/ff/g' -e 's/ﬃ/ffi/g' -e 's/ﬄ/ffl/g' | tr -s ' '
}
# Every name of the file and every CAN identifier in hexadecimal, one a line.
expected() {
    tr -d '\r' <"$1" | sed -n -E 's/^(NAME[0-9]+|CAN_NAME[0-9]+|VIRTUAL_NAME[0-9]+|FLASH_NAME[0-9]+)=(.+)$/\2/p' |
        sed -e 's/^ *//' -e 's/ *$//' | tr -s ' '
    tr -d '\r' <"$1" | sed -n -E 's/^CAN_ID(_ON|_OFF|_1|)[0-9]*=([0-9]+)$/\2/p' | while read -r id; do
        printf '0x%03X\n' "$id"
    done
}

"$CLI" report "$tmp/unit.cfg" -o "$tmp/r.pdf" >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc -eq 0 ] && grep -q "^wrote $tmp/r.pdf ([0-9]* pages)$" "$tmp/out" && head -c4 "$tmp/r.pdf" | grep -q '%PDF'
check "report FILE -o OUT.pdf writes a PDF without a display ($(cat "$tmp/err"))" $?
pdf_text "$tmp/r.pdf" >"$tmp/r.txt"
missing=0
total=0
while IFS= read -r item; do
    total=$((total + 1))
    grep -qF -- "$item" "$tmp/r.txt" || { echo "  missing: [$item]"; missing=$((missing + 1)); }
done < <(expected "$tmp/unit.cfg")
[ "$missing" -eq 0 ] && [ "$total" -ge 120 ]; check "all $total names and identifiers of the file are in the PDF's text" $?
for title in Outputs Inputs "CAN inputs" "Virtual inputs" "Flash functions" "CAN exports" "Voltmast Tool" "unit.cfg" \
    "Max. [A]" "Input Trigger" "page 1 of"; do
    grep -qF -- "$title" "$tmp/r.txt" || { echo "  missing: $title"; false; }
done
check "the PDF has every section, the head and page numbers" $?

"$CLI" report "$tmp/unit.cfg" -o "$tmp/r.html" >/dev/null 2>&1 && xmllint --noout "$tmp/r.html"
check "the HTML report is well-formed XML" $?

"$CLI" report "$tmp/unit.cfg" -o "$tmp/letter.pdf" --page letter >/dev/null 2>&1 &&
    grep -aq 'MediaBox \[0 0 792' "$tmp/letter.pdf" && grep -aq 'MediaBox \[0 0 842' "$tmp/r.pdf"
check "--page letter is Letter, the default A4, both landscape" $?

out="$("$CLI" --port "$port" report --unit -o "$tmp/u.pdf" 2>"$tmp/err")"; rc=$?
pdf_text "$tmp/u.pdf" >"$tmp/u.txt"
[ $rc -eq 0 ] && grep -qF -- "Configuration report: $(echo "$unit" | tr -s ' ')" "$tmp/u.txt" &&
    grep -qF -- "$(sed -n 's/^NAME1=//p' "$tmp/unit.cfg" | tr -d '\r' | head -n1 | tr -s ' ')" "$tmp/u.txt"
check "report --unit reads the unit first and heads the report with its name ($unit)" $?

# Refusals: exit 2 for what was given wrong, 1 for what could not be done; nothing written.
"$CLI" report "$tmp/nothing.cfg" -o "$tmp/x.pdf" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q 'nothing.cfg' "$tmp/err" && [ ! -e "$tmp/x.pdf" ]; check "a missing file is refused" $?
printf '[OUTPUT]\nMAX_CURRENT3=12x\n' >"$tmp/bad.cfg"
"$CLI" report "$tmp/bad.cfg" -o "$tmp/x.pdf" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q 'bad.cfg' "$tmp/err" && [ ! -e "$tmp/x.pdf" ]; check "a file that does not load is refused" $?
"$CLI" report "$tmp/unit.cfg" -o "$tmp/x.txt" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q "x.txt: a report is written as .pdf or .html" "$tmp/err" && [ ! -e "$tmp/x.txt" ]
check "an unknown extension is refused" $?
"$CLI" report "$tmp/unit.cfg" -o "$tmp/no/such/x.pdf" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 1 ] && grep -q "$tmp/no/such/x.pdf: cannot be written" "$tmp/err"; check "an output that cannot be written is named" $?
"$CLI" report -o "$tmp/x.pdf" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q 'give a .cfg file or --unit' "$tmp/err"; check "neither a file nor --unit is refused" $?
"$CLI" report "$tmp/unit.cfg" --page a5 -o "$tmp/x.pdf" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q 'a4 or letter' "$tmp/err" && [ ! -e "$tmp/x.pdf" ]; check "an unknown paper is refused" $?
"$CLI" --port "$tmp/no-such-port" report --unit -o "$tmp/x.pdf" >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 1 ] && [ ! -e "$tmp/x.pdf" ]; check "--unit with a port that does not open fails ($(head -n1 "$tmp/err"))" $?
finish
