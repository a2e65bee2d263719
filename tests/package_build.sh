#!/usr/bin/env bash
# Builds the Debian package (and its debugging symbols' package) of the build
# into a folder of its own, for the package tests that read it.
set -euo pipefail
build_dir=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
(cd "$build_dir" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
ls "$out"/kartavel_*.deb >/dev/null
