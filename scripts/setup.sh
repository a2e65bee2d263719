#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and builds Kartavel 2.
# Idempotent: installs nothing and rebuilds nothing when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${KARTAVEL_BUILD_DIR:-build}

# Build tools, Qt, fonts that measure like the classic Windows faces, the map
# compiler's libraries and data (shorelines, country outlines; Clipper for the areas' polygon
# arithmetic), and the programs the tests and screenshots use
# (wmf2svg from libwmf-bin reads our metafiles back; it needs the URW fonts;
# rsvg-convert (librsvg2-bin) reads exported SVG drawings back;
# poppler-utils reads printed PDFs back; cups with its PDF printer takes the
# end-to-end print test, on a private scheduler the tests start and stop),
# Qt's help tools for the help collection, and the desktop and packaging
# checkers (the desktop entry, the software centre's metainfo, lintian for the
# Debian package, man for the manual page).
# fonts-font-awesome is the default symbol font of the font-symbol grid.
# dosfstools makes the FAT image on which the tests save a worksheet as on a
# USB stick (a disk without hard links); fusefat mounts it where the kernel
# has no FAT driver.
# libqpdf-dev adds the form fields of a fillable PDF to the page Qt writes
# (and the tests read them back with it). The fillable PDF's tests fill it in
# with pdf.js and pdf-lib (Node and npm; the packages go into the build, see
# below) and draw it with poppler, mupdf (mupdf-tools) and Ghostscript.
# The web quiz's tests run it in Debian's Chromium, driven by puppeteer-core
# (npm, into the build; it downloads no browser of its own).
# Node and npm also fetch the independent state and country outlines the map
# library's test holds every map against (into the build folder).
PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  libgtest-dev libbenchmark-dev
  fonts-liberation2 fonts-font-awesome
  libgmt-dev gmt-common gmt-dcw libproj-dev proj-data libpolyclipping-dev
  xvfb xauth imagemagick libwmf-bin fonts-urw-base35 openbox librsvg2-bin
  qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
  desktop-file-utils libxml2-utils appstream dpkg-dev lintian man-db
  poppler-utils cups cups-client printer-driver-cups-pdf
  libqpdf-dev mupdf-tools ghostscript
  dosfstools fusefat
  chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node (any from Debian 12's own 18 on) and npm, unless a Node is installed already.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  SUDO=
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
# The outlines the map library's test needs (npm; nothing when already there).
bash tools/mapc/fetch-outlines.sh "$BUILD_DIR/outlines"

# The PDF programs the fillable PDF's tests fill it in with, at the versions
# the lock file names, into the build (nothing outside it changes).
NPM_DIR="$BUILD_DIR/npm"
CLIENTS=tests/printing/clients
if ! cmp -s "$CLIENTS/package-lock.json" "$NPM_DIR/package-lock.json" || [ ! -d "$NPM_DIR/node_modules" ]; then
  mkdir -p "$NPM_DIR"
  cp "$CLIENTS/package.json" "$CLIENTS/package-lock.json" "$NPM_DIR/"
  (cd "$NPM_DIR" && npm ci --no-audit --no-fund --loglevel=error)
fi

# The browser driver of the web quiz's tests, at the version its lock file
# names, into the build; it drives the Chromium installed above.
BROWSER_DIR="$BUILD_DIR/npm-browser"
DRIVER=tests/printing/browser
if ! cmp -s "$DRIVER/package-lock.json" "$BROWSER_DIR/package-lock.json" || [ ! -d "$BROWSER_DIR/node_modules" ]; then
  mkdir -p "$BROWSER_DIR"
  cp "$DRIVER/package.json" "$DRIVER/package-lock.json" "$BROWSER_DIR/"
  (cd "$BROWSER_DIR" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
