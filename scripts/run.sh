#!/usr/bin/env bash
# Set-up, build, then start the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec "${KARTAVEL_BUILD_DIR:-build}/kartavel" "$@"
