#!/usr/bin/env bash
# The AppStream metainfo validates, and what it names exists: the desktop
# entry it launches, the program it provides and the worksheet file type.
set -euo pipefail
source_dir=$1
metainfo="$source_dir/data/desktop/org.kartavel.Kartavel.metainfo.xml"
appstreamcli validate --no-net "$metainfo"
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
