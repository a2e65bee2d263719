#!/usr/bin/env bash
# The desktop files are valid, and the Debian package holds the program, its
# data and desktop integration, and names its run-time dependencies.
set -euo pipefail
source_dir=$1
build_dir=$2
desktop-file-validate "$source_dir/data/desktop/kartavel.desktop"
xmllint --noout "$source_dir/data/desktop/kartavel-mime.xml"
appstreamcli validate --no-net "$source_dir/data/desktop/org.kartavel.Kartavel.metainfo.xml"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/kartavel_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kartavel ./usr/share/applications/kartavel.desktop \
  ./usr/share/metainfo/org.kartavel.Kartavel.metainfo.xml ./usr/share/mime/packages/kartavel.xml \
  ./usr/share/icons/hicolor/scalable/apps/kartavel.svg ./usr/share/kartavel/help/kartavel.qhc \
  ./usr/share/kartavel/customqt.txt; do
  grep -q " $f\$" <<<"$contents" || { echo "missing in package: $f"; exit 1; }
done
grep -q ' ./usr/share/kartavel/maps/.*\.mw0$' <<<"$contents" || { echo "no maps in package"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6help6 libqt6svg6 fonts-liberation2 libqt6sql6-sqlite; do
  grep -q "$d" <<<"$depends" || { echo "package does not depend on $d: $depends"; exit 1; }
done
echo "package ok: $(basename "$deb")"
