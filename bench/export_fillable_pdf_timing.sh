#!/usr/bin/env bash
# Wall time of the whole command `kartavel --export-pdf OUT --fillable` for a
# world worksheet with twenty answer lines, start to exit, beside the plain
# export of the same worksheet: five runs each, prints them and the medians
# of wall and processor time (target: 300 ms for the fillable export).
#   bench/export_fillable_pdf_timing.sh [BUILD_DIR] [MAP]
set -euo pipefail
build=${1:-build}
map=${2:-$build/maps/WLMEWorld.mw0}
demo=$build/tests/printing/fillable_demo
[ -x "$build/kartavel" ] || { echo "no $build/kartavel: build first" >&2; exit 1; }
[ -x "$demo" ] || { echo "no $demo: build the target fillable_demo" >&2; exit 1; }
[ -f "$map" ] || { echo "no map $map: build the maps or name one" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Private settings, so the user's worksheet defaults do not change the page.
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data"
unset DISPLAY WAYLAND_DISPLAY
"$demo" "$map" "$out" # the saved worksheet: capitals.mw1 with twenty lines
sheet=$out/capitals.mw1

median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
# Wall time, and the processor time (user + system) that a machine busy
# with other work does not inflate.
TIMEFORMAT='%3R %3U %3S'
time_runs() { # label, extra options...
  local label=$1
  shift
  "$build/kartavel" --export-pdf "$out/warm.pdf" "$@" "$sheet" # warm the file cache
  local wall=() cpu=()
  for i in 1 2 3 4 5; do
    local t
    t=$({ time "$build/kartavel" --export-pdf "$out/run$i.pdf" "$@" "$sheet" 2>/dev/null; } 2>&1)
    read -r real user sys <<<"$t"
    wall+=($(awk -v r="$real" 'BEGIN { printf "%d", r * 1000 }'))
    cpu+=($(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }'))
  done
  echo "$label wall (ms): ${wall[*]}; median $(median "${wall[@]}") ms"
  echo "$label cpu  (ms): ${cpu[*]}; median $(median "${cpu[@]}") ms"
}
time_runs "kartavel --export-pdf (plain)"
time_runs "kartavel --export-pdf --fillable" --fillable
echo "target for --fillable: 300 ms"
