#!/usr/bin/env bash
# Lintian, pedantic, finds no error in the Debian package (its other remarks
# are shown).
set -euo pipefail
out=$1
deb=$(ls "$out"/kartavel_*.deb)
status=0
lintian --pedantic --display-info --fail-on error "$deb" || status=$?
[ "$status" -eq 0 ] || { echo "lintian found errors in $(basename "$deb")"; exit 1; }
echo "lintian: no error in $(basename "$deb")"
