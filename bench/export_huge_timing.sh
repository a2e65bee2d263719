#!/usr/bin/env bash
# The largest picture the reader accepts (250,000 objects: 249,995 areas),
# exported by the whole command `kartavel --export-pdf`, start to exit: three
# runs, each run's wall time and peak memory, then the medians (targets:
# 10 s and 1 GB). A million areas are refused before any record is read.
#   bench/export_huge_timing.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$build/kartavel" ] || { echo "no $build/kartavel: build first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data"
unset DISPLAY WAYLAND_DISPLAY
python3 "$here/make_huge_picture.py" "$out/huge.mw0"
walls=() peaks=()
for i in 1 2 3; do
  /usr/bin/time -o "$out/time" -f "%e %M" "$build/kartavel" --export-pdf "$out/run$i.pdf" "$out/huge.mw0"
  read -r wall peak < "$out/time"
  walls+=("$wall") peaks+=("$peak")
done
echo "runs (s): ${walls[*]}; peak memory (KB): ${peaks[*]}"
echo "median: $(printf '%s\n' "${walls[@]}" | sort -n | sed -n 2p) s (target 10 s)," \
     "$(( $(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 2p) / 1024 )) MB (target 1024 MB)"
python3 "$here/make_huge_picture.py" "$out/million.mw0" 1000000
if "$build/kartavel" --export-pdf "$out/million.pdf" "$out/million.mw0" 2> "$out/err"; then
  echo "a million areas were exported: the reader's cap does not hold" >&2; exit 1
fi
echo "a million areas: refused ($(head -c 200 "$out/err"))"
