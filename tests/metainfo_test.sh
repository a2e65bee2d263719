#!/usr/bin/env bash
# The AppStream metainfo validates without a remark, even a pedantic one, its
# newest release is the program's version, and what it names exists: the
# desktop entry it launches, the program it provides and the worksheet file type.
set -euo pipefail
source_dir=$1
metainfo="$source_dir/data/desktop/org.kartavel.kartavel.metainfo.xml"
report=$(appstreamcli validate --pedantic --no-net "$metainfo") || { echo "$report"; exit 1; }
if grep -qE '^[EWIP]: ' <<<"$report"; then
  echo "$report"
  exit 1
fi
version=$(sed -n 's/^project(Kartavel2 VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
[ -n "$version" ] && [ "$release" = "$version" ] ||
  { echo "the newest release in the metainfo is '$release', the program is $version"; exit 1; }
launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
[ -f "$source_dir/data/desktop/$launchable" ] || { echo "launchable $launchable is not our desktop entry"; exit 1; }
binary=$(xmllint --xpath 'string(/component/provides/binary)' "$metainfo")
grep -q "^Exec=$binary " "$source_dir/data/desktop/$launchable" || { echo "the entry does not run $binary"; exit 1; }
mediatype=$(xmllint --xpath 'string(/component/provides/mediatype)' "$metainfo")
grep -q "type=\"$mediatype\"" "$source_dir/data/desktop/kartavel-mime.xml" ||
  { echo "no file type $mediatype"; exit 1; }
grep -q "^MimeType=$mediatype;" "$source_dir/data/desktop/$launchable" ||
  { echo "the entry does not open $mediatype"; exit 1; }
echo "metainfo ok"
