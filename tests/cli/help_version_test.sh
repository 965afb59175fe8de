#!/usr/bin/env bash
# --help and --version of both programs: printed, exit 0, on a machine with no
# display at all. Usage: help_version_test.sh CLI TOOL
set -u
CLI="$1"
TOOL="$2"
SIM=/bin/false
. "$(dirname "$0")/cli_test_lib.sh"
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" </dev/null; }

while IFS='|' read -r what expect prog args; do
    # shellcheck disable=SC2086
    nodisplay "${!prog}" $args >"$tmp/out" 2>"$tmp/err"; rc=$?
    [ $rc -eq 0 ] && grep -q -- "$expect" "$tmp/out"; ok=$?
    [ $ok -eq 0 ] || echo "  exit $rc, stderr: $(head -c 200 "$tmp/err")"
    check "$what" $ok
done <<'ROWS'
cli --version|^voltmast-cli [0-9][0-9.]*$|CLI|--version
cli --help|Each command has its own --help|CLI|--help
cli --help names --json|--json .*--version|CLI|--help
cli status --help offers --json|--json|CLI|status --help
tool --version|^Voltmast Tool [0-9][0-9.]*$|TOOL|--version
tool -v|^Voltmast Tool [0-9][0-9.]*$|TOOL|-v
tool --help|--no-splash|TOOL|--help
tool --help after other options|--port <path>|TOOL|--sim --port /dev/null --help
tool --list-pages|^Low Current$|TOOL|--list-pages
ROWS

# A usage error still says what, without a display, and starts nothing.
nodisplay "$TOOL" --bogus --help >/dev/null 2>"$tmp/err"; rc=$?
[ $rc -eq 1 ] && grep -q "bogus" "$tmp/err"; check "tool: an unknown option with --help exits 1 naming it" $?

finish
