#!/usr/bin/env bash
# Set-up, build, then start the program. Arguments go to the program; a
# relative worksheet path is taken from the folder this was started in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(cd "$root" && bash scripts/setup.sh)
build=${KARTAVEL_BUILD_DIR:-build}
case "$build" in
/*) ;;
*) build="$root/$build" ;;
esac
exec "$build/kartavel" "$@"
