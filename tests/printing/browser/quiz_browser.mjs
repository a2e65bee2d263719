// Runs a web quiz in Chromium as a student would and checks what it shows.
//   node quiz_browser.mjs PLAN.json
// PLAN: { chromium, page (a .html path), answers: {field id: answer},
//         normalise: [[typed, normalised]...] (held against the page's),
//         areas: {place name: area index} (for "Find it"), scormWrapper
//         (a page that frames the quiz and offers the SCORM API), showAnswers
//         (the quiz allows "Show answers"), shots
//         (a folder for screenshots, optional), width, height }
// Fails (exit 1, the reason on stderr) on a wrong mark or score, on any
// network request and on any console error.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

// The driver is installed in the folder the script runs in (<build>/npm-browser).
const require = createRequire(path.join(process.cwd(), 'noop.js'));
const { default: puppeteer } = await import(pathToFileURL(require.resolve('puppeteer-core')).href);

const plan = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const browser = await puppeteer.launch({
  executablePath: plan.chromium,
  headless: true,
  // Root needs --no-sandbox; the SCORM wrapper reaches into its file:// frame.
  args: ['--no-sandbox', '--allow-file-access-from-files', '--disable-gpu'],
});
const faults = [];

async function open(file, width = plan.width || 1366, height = plan.height || 768) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const allowed = new Set([pathToFileURL(file).href]);
  if (plan.scormWrapper) allowed.add(pathToFileURL(plan.page).href);
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    const url = r.url();
    if (allowed.has(url) || url.startsWith('data:') || url === 'about:blank') return r.continue();
    faults.push('network request: ' + url);
    r.abort();
  });
  page.on('console', (m) => { if (m.type() === 'error') faults.push('console error: ' + m.text()); });
  page.on('pageerror', (e) => faults.push('page error: ' + e.message));
  await page.goto(pathToFileURL(file).href);
  return page;
}

// The quiz's frame (the SCORM run) or the page itself.
async function quizFrame(page) {
  if (!plan.scormWrapper) return page.mainFrame();
  const handle = await page.waitForSelector('iframe');
  const frame = await handle.contentFrame();
  await frame.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  return frame;
}

// What a student types in field i: right, right in capitals, right without
// accents and with "the" and spaces, or wrong.
function typed(answer, i) {
  switch (i % 4) {
    case 0: return answer;
    case 1: return answer.toUpperCase();
    case 2: return (/^the /i.test(answer) ? '  ' : '  The  ') + answer.normalize('NFD').replace(/\p{M}/gu, '').replace(/ /g, '   ') + ' ';
    default: return answer + 'x';
  }
}

async function typeTheNames(frame) {
  for (const [text, want] of plan.normalise || [])
    assert.equal(await frame.evaluate((t) => window.quizNormalise(t), text), want, `normalised "${text}"`);
  const ids = Object.keys(plan.answers);
  let right = 0;
  for (const [i, id] of ids.entries()) {
    await frame.type('#field-' + id, typed(plan.answers[id], i));
    right += i % 4 !== 3;
  }
  await frame.click('#check');
  for (const [i, id] of ids.entries()) {
    const cls = await frame.$eval('#field-' + id, (e) => e.className);
    assert.equal(cls, i % 4 === 3 ? 'wrong' : 'right', `field ${id} typed "${typed(plan.answers[id], i)}"`);
  }
  assert.equal(await frame.$eval('#score', (e) => e.textContent), `Score: ${right} of ${ids.length}`);
  return right;
}

async function keyboardOnly(page) {
  const ids = Object.keys(plan.answers);
  // Tab from the top of the page to the first answer, typing every answer
  // on the way; Enter checks.
  const seen = [];
  for (let presses = 0; presses < 200 && seen.length < ids.length; presses++) {
    await page.keyboard.press('Tab');
    const id = await page.evaluate(() => document.activeElement.id);
    const field = id.replace(/^field-/, '');
    if (plan.answers[field] !== undefined && !seen.includes(field)) {
      seen.push(field);
      await page.keyboard.type(plan.answers[field]);
    }
  }
  assert.equal(seen.length, ids.length, 'Tab reaches every answer');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#score', (e) => e.textContent), `Score: ${ids.length} of ${ids.length}`);
}

// A point on screen inside area `index` where nothing else lies on top.
async function pointIn(page, index) {
  return page.evaluate((i) => {
    const path = document.querySelector(`#areas path[data-area="${i}"]`);
    path.scrollIntoView({ block: 'center', inline: 'center' });
    const box = path.getBBox(), m = path.getScreenCTM();
    for (let n = 8; n <= 128; n *= 2)
      for (let a = 0; a < n; a++) for (let b = 0; b < n; b++) {
        const p = new DOMPoint(box.x + (a + .5) * box.width / n, box.y + (b + .5) * box.height / n);
        if (!path.isPointInFill(p) && !path.isPointInStroke(p)) continue;
        const s = p.matrixTransform(m);
        if (s.x < 0 || s.y < 0 || s.x >= innerWidth || s.y >= innerHeight) continue;
        // Whole pixels, with a pixel's room all round: the mouse lands there.
        const x = Math.round(s.x), y = Math.round(s.y);
        if ([[0, 0], [-1, 0], [1, 0], [0, -1], [0, 1]].every(([dx, dy]) =>
          document.elementFromPoint(x + dx, y + dy) === path)) return { x, y };
      }
    return null;
  }, index);
}

async function findIt(page) {
  if (await page.$('#mode-find')) await page.click('#mode-find');
  const names = Object.keys(plan.areas);
  const total = await page.evaluate(() => JSON.parse(document.getElementById('quiz-data').textContent).find.length);
  assert.equal(total, names.length, 'one question for every answer area');
  // A wrong click: any other area of the map (not one asked for, when there is one).
  const asked = new Set(Object.values(plan.areas));
  const areaCount = await page.$$eval('#areas path', (p) => p.length);
  const other = async (i) => {
    const candidates = [...Array(areaCount).keys()].filter((a) => !asked.has(a)).concat([...asked]);
    for (const a of candidates) if (a !== i && (await pointIn(page, a))) return a;
    return undefined;
  };
  let right = 0;
  for (let q = 0; q < total; q++) {
    await page.waitForFunction(() => document.getElementById('prompt').textContent.startsWith('Find: '));
    const name = (await page.$eval('#prompt', (e) => e.textContent)).slice(6);
    const index = plan.areas[name];
    assert.notEqual(index, undefined, `asked for a place of the sheet: "${name}"`);
    const wrong = q % 2 === 1;
    const target = wrong ? await other(index) : index;
    const at = await pointIn(page, target);
    assert.ok(at, `area ${target} can be clicked`);
    await page.mouse.click(at.x, at.y);
    const has = async (i, c) => {
      const list = await page.$eval(`#areas path[data-area="${i}"]`, (e) => e.getAttribute('class') || '');
      assert.ok(list.split(' ').includes(c), `area ${i} of "${name}" is ${c}, not "${list}"`);
    };
    if (wrong) {
      await has(target, 'missed'); // a wrong click is marked
      await has(index, 'answer'); // and the right area shown
    } else {
      await has(index, 'found');
      right++;
    }
    if (plan.shots && q === 1) await page.screenshot({ path: plan.shots + '/find-it.png' });
  }
  await page.waitForFunction(() => document.getElementById('score').textContent !== '');
  assert.equal(await page.$eval('#score', (e) => e.textContent), `Score: ${right} of ${total}`);
}

async function scorm() {
  const page = await open(plan.scormWrapper);
  const frame = await quizFrame(page);
  const right = await typeTheNames(frame);
  await page.evaluate(() => { document.querySelector('iframe').src = 'about:blank'; });
  await page.waitForFunction(() => window.calls.some((c) => c[0] === 'LMSFinish'));
  const calls = await page.evaluate(() => window.calls);
  const names = calls.map((c) => c[0]);
  assert.equal(names[0], 'LMSInitialize');
  const set = Object.fromEntries(calls.filter((c) => c[0] === 'LMSSetValue').map((c) => [c[1], c[2]]));
  assert.equal(set['cmi.core.score.raw'], String(right));
  assert.equal(set['cmi.core.score.max'], String(Object.keys(plan.answers).length));
  assert.equal(set['cmi.core.lesson_status'], 'completed');
  assert.ok(names.indexOf('LMSCommit') > names.indexOf('LMSSetValue'), 'the score is committed');
  assert.equal(names.at(-1), 'LMSFinish');
}

// "Show answers" (the quiz was written with it allowed) puts the answer
// into every input that is not right.
async function showAnswers(page) {
  await page.click('#show');
  for (const [id, answer] of Object.entries(plan.answers)) {
    const [value, cls] = await page.$eval('#field-' + id, (e) => [e.value, e.className]);
    assert.ok(cls === 'right' || (cls === 'shown' && value === answer), `field ${id} shows "${answer}", not "${value}"`);
  }
}

try {
  if (plan.scormWrapper) {
    await scorm();
    // Without a platform the same page works alone.
    const alone = await open(plan.page);
    await alone.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    await typeTheNames(alone.mainFrame());
    if (plan.showAnswers) await showAnswers(alone);
  } else {
    if (Object.keys(plan.answers).length) {
      const page = await open(plan.page);
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
      await typeTheNames(page);
      if (plan.shots) await page.screenshot({ path: plan.shots + '/checked.png', fullPage: true });
      await page.close();
      await keyboardOnly(await open(plan.page));
    }
    if (plan.areas && Object.keys(plan.areas).length) await findIt(await open(plan.page));
    if (plan.shots) {
      const tablet = await open(plan.page, 768, 1024);
      await tablet.screenshot({ path: plan.shots + '/tablet.png' });
    }
  }
  assert.deepEqual(faults, []);
} catch (e) {
  console.error(e.message);
  process.exitCode = 1;
} finally {
  await browser.close();
}
