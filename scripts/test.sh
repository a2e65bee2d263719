#!/usr/bin/env bash
# Set-up, build, then run every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
cd "${KARTAVEL_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" "$@"
