#!/usr/bin/env bash
# The manual page formats without a warning, describes every option the
# program's --help names, and lists every exit code of the command line.
set -euo pipefail
source_dir=$1
program=$2
page="$source_dir/data/man/kartavel.1"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || { echo "the manual page formats with warnings:"; echo "$warnings"; exit 1; }
text=$(sed 's/\\-/-/g' "$page")
help=$("$program" --help)
options=$(grep -oE '^ +(-[a-zA-Z?], )?--?[a-z][a-z-]*' <<<"$help" | grep -oE -- '--?[a-z][a-z-]*')
[ -n "$options" ] || { echo "no options in --help:"; echo "$help"; exit 1; }
for o in $options; do
  grep -qE -- "(^|[^a-z-])$o([^a-z-]|\$)" <<<"$text" || { echo "the manual page does not describe $o"; exit 1; }
done
# Exit codes: those the command line defines, each an entry of EXIT STATUS.
status=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$page")
codes=$(grep -oE 'int k[A-Za-z]+ = [0-9]+;' "$source_dir/src/shell/batch_export.h" | grep -oE '[0-9]+;' | tr -d ';')
[ -n "$codes" ] || { echo "no exit codes in src/shell/batch_export.h"; exit 1; }
for c in $codes; do
  grep -qx "\.B $c" <<<"$status" || { echo "EXIT STATUS does not list exit code $c"; exit 1; }
done
echo "manual page ok: $(wc -w <<<"$options") options, exit codes $(echo $codes)"
