#!/usr/bin/env bash
# `cmake --install --prefix DIR` writes nothing outside DIR, the udev rule
# included. Staged under DESTDIR first, so a file that would escape the prefix
# lands in the staging folder rather than on this machine; only then for real.
# Usage: install_test.sh BUILD_DIR
set -u
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fails=0
check() { if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fails=$((fails + 1)); fi; }

prefix=/opt/voltmast
DESTDIR="$tmp/stage" cmake --install "$build" --prefix "$prefix" >"$tmp/staged.log" 2>&1
check "staged install" $?
outside="$(cd "$tmp/stage" && find . ! -type d | grep -v "^\.$prefix/")"
[ -z "$outside" ]; check "nothing staged outside the prefix${outside:+: $outside}" $?
rule="$tmp/stage$prefix/lib/udev/rules.d/60-voltmast-serial.rules"
[ -f "$rule" ]; check "the udev rule in <prefix>/lib/udev/rules.d" $?
grep -Eq '^SUBSYSTEM=="tty", KERNEL=="ttyUSB\[0-9\]\*", GROUP="dialout", MODE="0660"$' "$rule" &&
    grep -Eq '(^|, )SUBSYSTEM=="usb-serial", DRIVERS=="ftdi_sio", ATTR\{latency_timer\}="1"$' "$rule"
check "the rule gives adapters to dialout and sets an FTDI latency timer of 1 ms" $?

if [ -z "$outside" ]; then
    cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/real.log" 2>&1; check "install into a temporary prefix" $?
    written="$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$tmp/real.log")"
    [ -n "$written" ] && ! grep -v "^$tmp/prefix/" <<<"$written"; check "every file written is under it" $?
    [ -x "$tmp/prefix/bin/voltmast-cli" ] && [ -f "$tmp/prefix/lib/udev/rules.d/60-voltmast-serial.rules" ]
    check "programs and rule are there" $?
fi
[ $fails -eq 0 ]
