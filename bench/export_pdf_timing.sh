#!/usr/bin/env bash
# Wall time of the whole command `kartavel --export-pdf` for a world worksheet,
# start to exit: five runs, prints each and the median (target: 300 ms).
#   bench/export_pdf_timing.sh [BUILD_DIR] [MAP]
set -euo pipefail
build=${1:-build}
map=${2:-$build/maps/WLMEWorld.mw0}
[ -x "$build/kartavel" ] || { echo "no $build/kartavel: build first" >&2; exit 1; }
[ -f "$map" ] || { echo "no map $map: build the maps or name one" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Private settings, so the user's worksheet defaults do not change the page.
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data"
unset DISPLAY WAYLAND_DISPLAY
"$build/kartavel" --export-pdf "$out/warm.pdf" "$map" # warm the file cache
times=()
for i in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$build/kartavel" --export-pdf "$out/run$i.pdf" "$map"
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
echo "runs (ms): ${times[*]}"
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "kartavel --export-pdf median: ${median} ms (target 300 ms)"
