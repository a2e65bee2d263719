// The quiz page's own script: it marks typed answers and "Find it" clicks
// against the salted hashes the program wrote, and tells a SCORM platform
// the score when the page runs inside one. Nothing here asks the network.
'use strict';
(function () {
  const data = JSON.parse(document.getElementById('quiz-data').textContent);
  const $ = (id) => document.getElementById(id);

  // The same steps as NormaliseAnswer in the program (quiz_answers.cpp).
  function normalise(text) {
    return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().replace(/\u03c2/g, '\u03c3')
      .replace(/\s+/g, ' ').trim().replace(/^the /, '');
  }

  // SHA-256 in plain script: Web Crypto is missing on pages a platform
  // serves over plain http, and marking must work there too.
  const K = new Uint32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2]);
  function sha256(text) {
    const bytes = new TextEncoder().encode(text);
    const length = ((bytes.length + 9 + 63) >> 6) << 6;
    const m = new Uint8Array(length);
    m.set(bytes);
    m[bytes.length] = 0x80;
    const view = new DataView(m.buffer);
    view.setUint32(length - 4, bytes.length * 8);
    view.setUint32(length - 8, Math.floor(bytes.length / 0x20000000));
    const h = new Uint32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
    const w = new Uint32Array(64);
    const r = (x, n) => (x >>> n) | (x << (32 - n));
    for (let at = 0; at < length; at += 64) {
      for (let i = 0; i < 16; i++) w[i] = view.getUint32(at + i * 4);
      for (let i = 16; i < 64; i++) {
        const s0 = r(w[i - 15], 7) ^ r(w[i - 15], 18) ^ (w[i - 15] >>> 3);
        const s1 = r(w[i - 2], 17) ^ r(w[i - 2], 19) ^ (w[i - 2] >>> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
      }
      let [a, b, c, d, e, f, g, k] = h;
      for (let i = 0; i < 64; i++) {
        const t1 = (k + (r(e, 6) ^ r(e, 11) ^ r(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i]) >>> 0;
        const t2 = ((r(a, 2) ^ r(a, 13) ^ r(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) >>> 0;
        k = g; g = f; f = e; e = (d + t1) >>> 0; d = c; c = b; b = a; a = (t1 + t2) >>> 0;
      }
      [a, b, c, d, e, f, g, k].forEach((v, i) => { h[i] = (h[i] + v) >>> 0; });
    }
    return Array.from(h, (v) => v.toString(16).padStart(8, '0')).join('');
  }
  const hashOf = (answer) => sha256(data.salt + ':' + normalise(answer));

  // SCORM 1.2: the platform's API in a window above this one, if any.
  let api = null;
  if (data.scorm) {
    const find = (w) => {
      for (let i = 0; w && i < 12; i++) {
        try { if (w.API) return w.API; } catch (e) { return null; }
        if (w.parent === w) break;
        w = w.parent;
      }
      return null;
    };
    api = find(window) || (window.opener ? find(window.opener) : null);
    if (api && String(api.LMSInitialize('')) === 'true') {
      if (String(api.LMSGetValue('cmi.core.lesson_status')) === 'not attempted')
        api.LMSSetValue('cmi.core.lesson_status', 'incomplete');
      let finished = false;
      window.addEventListener('pagehide', () => {
        if (!finished) { finished = true; api.LMSFinish(''); }
      });
    } else {
      api = null;
    }
  }
  function report(right, total) {
    const score = $('score');
    score.textContent = 'Score: ' + right + ' of ' + total;
    if (!api) return;
    api.LMSSetValue('cmi.core.score.min', '0');
    api.LMSSetValue('cmi.core.score.max', String(total));
    api.LMSSetValue('cmi.core.score.raw', String(right));
    api.LMSSetValue('cmi.core.lesson_status', right === total ? 'passed' : 'completed');
    api.LMSCommit('');
  }

  // "Type the names": an input on every writing space.
  const sheet = $('sheet');
  const inputs = [];
  for (const f of data.fields) {
    const input = document.createElement('input');
    input.type = 'text';
    input.id = 'field-' + f.id;
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('aria-label', f.label);
    input.style.left = f.x + '%';
    input.style.top = f.y + '%';
    input.style.width = f.w + '%';
    input.style.height = f.h + '%';
    input.style.fontSize = 'max(11px, ' + Math.min(f.size, f.h * 0.9 * sheet.clientHeight / Math.max(1, sheet.clientWidth)) + 'cqw)';
    sheet.appendChild(input);
    if (f.hash) inputs.push({ f, input, mark: null });
  }
  function unmark(q) {
    q.input.classList.remove('right', 'wrong', 'shown');
    q.input.removeAttribute('aria-invalid');
    if (q.mark) { q.mark.remove(); q.mark = null; }
  }
  function mark(q, right) {
    unmark(q);
    q.input.classList.add(right ? 'right' : 'wrong');
    q.input.setAttribute('aria-invalid', right ? 'false' : 'true');
    q.mark = document.createElement('span');
    q.mark.className = 'mark ' + (right ? 'right' : 'wrong');
    q.mark.textContent = right ? '\u2713' : '\u2717';
    q.mark.setAttribute('aria-hidden', 'true');
    q.mark.style.left = (parseFloat(q.f.x) + parseFloat(q.f.w)) + '%';
    q.mark.style.top = q.f.y + '%';
    q.mark.style.fontSize = q.input.style.fontSize;
    sheet.appendChild(q.mark);
  }
  function check() {
    let right = 0;
    for (const q of inputs) {
      const ok = q.input.value.trim() !== '' && hashOf(q.input.value) === q.f.hash;
      right += ok;
      mark(q, ok);
    }
    report(right, inputs.length);
  }
  for (const q of inputs) {
    q.input.addEventListener('input', () => unmark(q));
  }
  sheet.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target.tagName === 'INPUT') { e.preventDefault(); check(); }
  });
  if ($('check')) $('check').addEventListener('click', check);
  if ($('clear')) $('clear').addEventListener('click', () => {
    for (const q of inputs) { unmark(q); q.input.value = ''; }
    $('score').textContent = '';
    if (inputs.length) inputs[0].input.focus();
  });
  // Names kept out of the page's text (Veiled in the program).
  function unveil(text) {
    const key = new TextEncoder().encode(data.salt);
    const veiled = Uint8Array.from(atob(text || ''), (c) => c.charCodeAt(0));
    return new TextDecoder().decode(veiled.map((b, i) => b ^ key[i % key.length]));
  }
  if ($('show')) $('show').addEventListener('click', () => {
    for (const q of inputs) {
      if (hashOf(q.input.value) === q.f.hash) continue;
      q.input.value = unveil(q.f.shown);
      unmark(q);
      q.input.classList.add('shown');
    }
  });
  $('print').addEventListener('click', () => window.print());

  // "Find it on the map": one place at a time, in a shuffled order.
  const areas = $('areas');
  let round = null;
  function nextQuestion() {
    if (round.at >= round.order.length) {
      $('prompt').textContent = 'Done.';
      $('progress').textContent = '';
      report(round.right, round.order.length);
      return;
    }
    $('prompt').textContent = 'Find: ' + round.order[round.at].name;
    $('progress').textContent = '(' + (round.at + 1) + ' of ' + round.order.length + ')';
  }
  function startFinding() {
    const order = data.find.map((q) => ({ name: unveil(q.name), hash: q.hash }));
    for (let i = order.length - 1; i > 0; i--) {
      const j = Math.floor(Math.random() * (i + 1));
      [order[i], order[j]] = [order[j], order[i]];
    }
    for (const p of areas.querySelectorAll('path')) p.classList.remove('found', 'missed', 'answer');
    round = { order, at: 0, right: 0, busy: false };
    $('score').textContent = '';
    nextQuestion();
  }
  function answerArea(path) {
    if (!round || round.busy || round.at >= round.order.length) return;
    const q = round.order[round.at];
    for (const p of areas.querySelectorAll('path.missed, path.answer')) p.classList.remove('missed', 'answer');
    const areaHash = (p) => sha256(data.salt + ':area-' + p.dataset.area);
    if (areaHash(path) === q.hash) {
      path.classList.add('found');
      round.right++;
      $('prompt').textContent = 'Right: ' + q.name;
    } else {
      path.classList.add('missed');
      for (const p of areas.querySelectorAll('path'))
        if (areaHash(p) === q.hash) p.classList.add('answer');
      $('prompt').textContent = 'Not there: ' + q.name + ' is shown in orange.';
    }
    round.at++;
    round.busy = true;
    setTimeout(() => { round.busy = false; nextQuestion(); }, 1200);
  }
  if (areas) {
    for (const p of areas.querySelectorAll('path')) {
      p.setAttribute('tabindex', '0');
      p.setAttribute('role', 'button');
      p.setAttribute('aria-label', 'Area ' + (+p.dataset.area + 1));
    }
    areas.addEventListener('click', (e) => { if (e.target.dataset.area) answerArea(e.target); });
    areas.addEventListener('keydown', (e) => {
      if ((e.key === 'Enter' || e.key === ' ') && e.target.dataset.area) { e.preventDefault(); answerArea(e.target); }
    });
    $('find-again').addEventListener('click', startFinding);
  }
  function setMode(finding) {
    document.body.classList.toggle('finding', finding);
    if (areas) {
      areas.toggleAttribute('hidden', !finding); // an SVG element has no `hidden` property
      $('find').hidden = !finding;
    }
    if ($('mode-type')) {
      $('mode-type').setAttribute('aria-pressed', String(!finding));
      $('mode-find').setAttribute('aria-pressed', String(finding));
    }
    $('score').textContent = '';
    if (finding) startFinding();
  }
  if ($('mode-type')) {
    $('mode-type').addEventListener('click', () => setMode(false));
    $('mode-find').addEventListener('click', () => setMode(true));
  }
  setMode(inputs.length === 0 && !!areas);

  // For the timing script: when the page became usable; for the tests, the
  // normaliser they hold against the program's.
  window.quizReadyAt = performance.now();
  window.quizNormalise = normalise;
  document.documentElement.dataset.ready = 'true';
})();
