#!/usr/bin/env bash
# The web quiz of a world worksheet with twenty answer lines: its size, the
# wall and processor time of the whole command `kartavel --export-quiz`
# (five runs, medians; target 300 ms), and how long the page takes to become
# usable in headless Chromium by its own clock (five loads, median; target
# 500 ms after the load starts). Size target: 1.5 MB.
#   bench/web_quiz_timing.sh [BUILD_DIR] [MAP]
set -euo pipefail
build=${1:-build}
map=${2:-$build/maps/WLMEWorld.mw0}
demo=$build/tests/printing/fillable_demo
driver=$build/npm-browser
[ -x "$build/kartavel" ] || { echo "no $build/kartavel: build first" >&2; exit 1; }
[ -x "$demo" ] || { echo "no $demo: build the target fillable_demo" >&2; exit 1; }
[ -f "$map" ] || { echo "no map $map: build the maps or name one" >&2; exit 1; }
[ -d "$driver/node_modules/puppeteer-core" ] || { echo "no $driver: run scripts/setup.sh" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data"
unset DISPLAY WAYLAND_DISPLAY
"$demo" "$map" "$out" >/dev/null
sheet=$out/capitals.mw1

median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
TIMEFORMAT='%3R %3U %3S'
"$build/kartavel" --export-quiz "$out/quiz.html" "$sheet"
wall=() cpu=()
for i in 1 2 3 4 5; do
  t=$({ time "$build/kartavel" --export-quiz "$out/run$i.html" "$sheet" 2>/dev/null; } 2>&1)
  read -r real user sys <<<"$t"
  wall+=($(awk -v r="$real" 'BEGIN { printf "%d", r * 1000 }'))
  cpu+=($(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }'))
done
echo "quiz size: $(stat -c %s "$out/quiz.html") bytes (target 1572864)"
echo "kartavel --export-quiz wall (ms): ${wall[*]}; median $(median "${wall[@]}") ms (target 300)"
echo "kartavel --export-quiz cpu  (ms): ${cpu[*]}; median $(median "${cpu[@]}") ms"

cat >"$out/ready.mjs" <<'JS'
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
const require = createRequire(path.join(process.cwd(), 'noop.js'));
const { default: puppeteer } = await import(pathToFileURL(require.resolve('puppeteer-core')).href);
const browser = await puppeteer.launch({ executablePath: process.argv[2], headless: true,
  args: ['--no-sandbox', '--disable-gpu'] });
const times = [];
for (let i = 0; i < 5; i++) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(pathToFileURL(process.argv[3]).href);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  times.push(Math.round(await page.evaluate(() => window.quizReadyAt)));
  await page.close();
}
await browser.close();
console.log(times.join(' '));
JS
ready=($(cd "$driver" && node "$out/ready.mjs" "$(command -v chromium)" "$out/quiz.html"))
echo "page usable after (ms, its own clock): ${ready[*]}; median $(median "${ready[@]}") ms (target 500)"
