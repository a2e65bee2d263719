#!/usr/bin/env bash
# Fetches us-atlas, world-atlas and topojson-client from npm into OUTDIR and writes
# OUTDIR/outlines.tsv, the independent state and country outlines the library test
# holds the maps against. Does nothing when the table is already there.
# NPM_FLAGS (e.g. --offline) is passed to npm.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: fetch-outlines.sh OUTDIR}
[ -s "$out/outlines.tsv" ] && exit 0
mkdir -p "$out"
cd "$out"
npm install --silent --no-audit --no-fund --no-save --prefix "$out" ${NPM_FLAGS:-} \
    us-atlas@3.0.1 world-atlas@2.0.2 topojson-client@3.1.0 >/dev/null
NODE_PATH="$out/node_modules" node "$here/derive_outlines.js" "$out/outlines.tsv.new"
mv "$out/outlines.tsv.new" "$out/outlines.tsv"
