#!/bin/sh
# Pictures of every window on a 1366 x 768 screen, at 100 % and at 125 %
# scaling, one PNG of the whole screen per window:
#   scripts/window_tour.sh [build folder] [output folder]
# Also pictures each main-window page with scripts/screenshot.sh. Needs
# xvfb-run, ImageMagick's import and xdotool; builds nothing.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
out=${2:-"$here/build/window-tour"}
tour="$build/tests/forms/window_tour"
[ -x "$tour" ] || { echo "$tour not found; build it first" >&2; exit 1; }
screen=${VOLTMAST_SCREEN:-1366x768}
pages=$("$build/app/voltmast-tool" --list-pages | paste -sd'|')
for scale in 1 1.25; do
    dir="$out/scale-$scale"
    mkdir -p "$dir"
    QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 ${screen}x24" \
        env QT_QPA_PLATFORM=xcb "$tour" "$dir"
    printf '%s\n' "$pages" | tr '|' '\n' | while read -r page; do
        name=$(printf '%s' "$page" | tr 'A-Z ' 'a-z_')
        QT_SCALE_FACTOR=$scale VOLTMAST_SCREEN=$screen VOLTMAST_TRIM=no \
            "$here/scripts/screenshot.sh" "$build/app/voltmast-tool" "$dir/page_$name.png" "$page" >/dev/null
        echo "page $page: $dir/page_$name.png"
    done
done
