// The site of fvdoc html in a real browser: the system chromium, headless, driven over the
// DevTools protocol on a pipe (nothing is downloaded, no port is opened).
//   node site_test.js CHROMIUM SITE SOURCES SHOT
// SITE is the site's folder; SOURCES a folder of NAME.fvs, the decompiled source of each page
// NAME.html, which says what every frame must show. Every link of every page is followed and
// must land on a frame (or page) that exists and shows the expected text; no request may leave
// SITE; one screenshot of the box drawing frame of fixture.html is compared, cell by cell,
// with the frame's text; PgDn and PgUp move through the ring, Home goes to the start frame.
// SHOT gets the screenshot.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const [chromium, siteArg, sourcesArg, shotPath] = process.argv.slice(2);
const site = fs.realpathSync(siteArg);
const siteUrl = 'file://' + site + '/';
let failures = 0;
function fail(message) {
  failures++;
  console.log('FAIL: ' + message);
}

// --- what each frame must show, from the sources --------------------------------------------
// A frame's lines as the page shows them: links with their markers, escapes resolved.
function shown(line) {
  let out = '';
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === '\\') {
      const n = line[++i];
      if (n === 's') out += ' ';
      else if (n === 'x') {
        const b = parseInt(line.substr(i + 1, 2), 16);
        i += 2;
        out += b === 0 ? ' ' : b === 255 ? '\u00a0' : String.fromCharCode(b);  // ASCII only here
      } else out += n;
    } else if (c === '{') {
      const end = line.indexOf('}', i);
      const body = line.slice(i + 1, end);
      i = end;
      if (body[0] === '=') out += '≡' + body.slice(1) + '≡';
      else {
        const bar = body.indexOf('|');
        const text = body.slice(0, bar), target = body.slice(bar + 1);
        out += target[0] === '!' ? '«' + text + '»' : '◄' + text + '►';
      }
    } else out += c;
  }
  return out;
}
function framesOf(source) {
  const frames = [];
  let current = null;
  for (const line of source.split('\n')) {
    if (line.startsWith('@frame')) {
      current = [];
      frames.push(current);
    } else if (line.startsWith('@')) {
      if (current) current.done = true;
    } else if (current && !current.done) current.push(shown(line));
  }
  return frames.map((lines) => {
    while (lines.length && lines[lines.length - 1] === '') lines.pop();
    return lines;
  });
}
const expected = {};
for (const f of fs.readdirSync(sourcesArg)) {
  if (f.endsWith('.fvs')) {
    expected[f.slice(0, -4) + '.html'] = framesOf(fs.readFileSync(path.join(sourcesArg, f), 'utf8'));
  }
}

// --- the protocol ---------------------------------------------------------------------------
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fvchrome.'));
const browser = spawn(chromium, ['--headless', '--remote-debugging-pipe', '--no-sandbox',
  '--disable-gpu', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
  '--disable-background-networking', '--disable-sync', '--disable-component-update',
  '--user-data-dir=' + profile, '--window-size=1200,900', '--force-device-scale-factor=1',
  'about:blank'], {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
let stderr = '';
browser.stdio[2].on('data', (d) => { stderr += d; });
const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];
let nextId = 1, pending = '';
const waiting = new Map(), listeners = [];
fromBrowser.on('data', (chunk) => {
  pending += chunk.toString('utf8');
  let end;
  while ((end = pending.indexOf('\0')) >= 0) {
    const message = JSON.parse(pending.slice(0, end));
    pending = pending.slice(end + 1);
    if (message.id && waiting.has(message.id)) {
      const {resolve, reject} = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error)));
      else resolve(message.result);
    } else if (message.method) {
      for (const l of listeners.slice()) l(message);
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  const message = {id, method, params};
  if (sessionId) message.sessionId = sessionId;
  toBrowser.write(JSON.stringify(message) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, {resolve, reject}));
}
function once(method, timeoutMs = 10000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no ' + method)), timeoutMs);
    const l = (m) => {
      if (m.method !== method) return;
      listeners.splice(listeners.indexOf(l), 1);
      clearTimeout(timer);
      resolve(m.params);
    };
    listeners.push(l);
  });
}

// --- a PNG's pixels (8-bit RGB or RGBA, not interlaced, as chromium writes them) ------------
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = {2: 3, 6: 4}[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unexpected PNG');
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  return {width, height, channels, px};
}

async function main() {
  const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
  const s = (method, params) => send(method, params, sessionId);
  const requests = [];
  listeners.push((m) => {
    if (m.method === 'Network.requestWillBeSent') requests.push(m.params.request.url);
  });
  await s('Page.enable');
  await s('Network.enable');
  await s('Runtime.enable');
  const evaluate = async (expression) => {
    const r = await s('Runtime.evaluate', {expression, returnByValue: true});
    if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  };
  // A navigation to another document waits for its load; one within the page (a fragment)
  // is done when the call returns.
  const open = async (url) => {
    const loaded = once('Page.loadEventFired');
    loaded.catch(() => {});
    const r = await s('Page.navigate', {url});
    if (r.errorText) throw new Error(url + ': ' + r.errorText);
    if (r.loaderId) await loaded;
  };
  // What the element the URL's fragment names shows: a frame's rows, or a page's title.
  const landing = () => evaluate(`(() => {
    const id = decodeURIComponent(location.hash.slice(1));
    const el = id ? document.getElementById(id) : document.body;
    if (!el) return null;
    const pre = el.querySelector('pre.screen');
    return {frame: pre ? pre.textContent.split('\\n').map((l) => l.replace(/\\s+$/, '')) : null,
            label: el.getAttribute('aria-label'), title: document.title};
  })()`);

  const pages = fs.readdirSync(site).filter((f) => f.endsWith('.html'));
  const followed = new Set();
  let links = 0;
  for (const page of pages) {
    await open(siteUrl + page);
    const hrefs = await evaluate(`[...document.querySelectorAll('a[href]')].map((a) => a.href)`);
    for (const href of hrefs) {
      links++;
      if (followed.has(href)) continue;
      followed.add(href);
      if (!href.startsWith(siteUrl)) {
        fail(page + ' links outside the site: ' + href);
        continue;
      }
      await open(href);
      const at = await landing();
      const target = href.slice(siteUrl.length).split('#');
      if (!at) {
        fail(page + ': ' + href + ' lands on no element');
        continue;
      }
      if (target[1] === undefined) continue;  // a page: it opened
      const n = Number(target[1].replace(/^f/, ''));
      const frames = expected[target[0]];
      if (at.label !== 'Frame ' + n) fail(href + ' lands on ' + at.label);
      if (!frames) continue;  // a page without a source given (none in this test)
      const want = frames[n - 1] || [];
      const got = at.frame.slice();
      while (got.length && got[got.length - 1] === '') got.pop();
      if (JSON.stringify(got) !== JSON.stringify(want)) {
        fail(href + ' shows\n' + got.join('\n') + '\ninstead of\n' + want.join('\n'));
      }
    }
  }
  if (links < 50) fail('only ' + links + ' links found');
  for (const url of requests) {
    if (!url.startsWith(siteUrl) && url !== 'about:blank') fail('a request leaves the site: ' + url);
  }

  // PgDn and PgUp through the ring, from the start frame, with the page's own few lines.
  await open(siteUrl + 'fixture.html');
  // A move changes the hash a moment after the key: wait for it (a loaded machine is slow),
  // and for a hash navigation to have arrived before the next key.
  const hashAfter = async (before) => {
    for (let i = 0; i < 100; ++i) {
      const now = await evaluate('location.hash');
      if (now !== before) return now;
      await new Promise((r) => setTimeout(r, 20));
    }
    return before;
  };
  const waitForHash = async (want) => {
    for (let i = 0; i < 100 && (await evaluate('location.hash')) !== want; ++i) {
      await new Promise((r) => setTimeout(r, 20));
    }
  };
  const key = async (k, code) => {
    const before = await evaluate('location.hash');
    for (const type of ['keyDown', 'keyUp']) {
      await s('Input.dispatchKeyEvent', {type, key: k, code: k, windowsVirtualKeyCode: code});
    }
    return hashAfter(before);
  };
  if ((await key('PageDown', 34)) !== '#f2') fail('PgDn from the start frame');
  if ((await key('PageDown', 34)) !== '#f3') fail('PgDn again');
  if ((await key('PageUp', 33)) !== '#f2') fail('PgUp');
  await open(siteUrl + 'fixture.html#f1');
  await waitForHash('#f1');
  if ((await key('PageUp', 33)) !== '#f12') fail('PgUp on frame 1 goes round to the last');
  if ((await key('Home', 36)) !== '#f1') fail('Home goes to the start frame');

  // The box drawing frame, photographed: each cell has ink exactly where the text has a
  // character (rows without links, whose highlight inks blanks too).
  await open(siteUrl + 'fixture.html#f3');
  const box = await evaluate(`(() => {
    const r = document.querySelector('#f3 pre.screen').getBoundingClientRect();
    return {x: r.left + window.scrollX, y: r.top + window.scrollY, width: r.width, height: r.height};
  })()`);
  const shot = await s('Page.captureScreenshot',
      {format: 'png', captureBeyondViewport: true, clip: {...box, scale: 1}});
  const png = Buffer.from(shot.data, 'base64');
  if (shotPath) fs.writeFileSync(shotPath, png);
  const img = decodePng(png);
  const rows = expected['fixture.html'][2];
  const cellW = img.width / 80, cellH = (img.height / 20);
  let checked = 0;
  for (let row = 0; row < 20; row++) {
    const text = rows[row] || '';
    if (/[◄«≡]/.test(text)) continue;
    const chars = [...text];
    for (let col = 0; col < 80; col++) {
      let ink = 0;
      for (let y = Math.floor(row * cellH) + 2; y < Math.floor((row + 1) * cellH) - 2; y++) {
        for (let x = Math.floor(col * cellW) + 1; x < Math.floor((col + 1) * cellW) - 1; x++) {
          const i = (y * img.width + x) * img.channels;
          if (img.px[i] + img.px[i + 1] + img.px[i + 2] > 150) ink++;
        }
      }
      const blank = col >= chars.length || chars[col] === ' ';
      if (blank === (ink > 0)) {
        fail(`the screenshot's row ${row + 1} column ${col + 1} (${chars[col] || ' '}) ` +
             (blank ? 'has ink' : 'is empty'));
      }
      checked++;
    }
  }
  // The box row's glyphs are there: the font has them (not the empty-box stand-in).
  const glyphs = await evaluate(`document.fonts.check('16px "DejaVu Sans Mono"', '╔═╗║░▒▓█')`);
  if (!glyphs) fail('the box drawing glyphs have no font');
  console.log(`${followed.size} links followed (${links} on ${pages.length} pages), ` +
              `${requests.length} requests, ${checked} screenshot cells compared`);
}

const timer = setTimeout(() => { fail('timed out'); finish(); }, 100000);
function finish() {
  clearTimeout(timer);
  console.log(failures === 0 ? 'PASS: the site in chromium' : failures + ' failures');
  browser.on('exit', () => {
    try {
      fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
    } catch (e) {
      // The browser's last helper may still be writing; the folder is in the temporary one.
    }
    process.exit(failures === 0 ? 0 : 1);
  });
  browser.kill();
}
main().then(finish, (e) => {
  fail(e.stack + '\n' + stderr.slice(-2000));
  finish();
});
