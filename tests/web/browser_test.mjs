// The programs and the library as browser pages, in Debian's headless Chromium
// driven by playwright-core. Each page is served from the folder that
// tools/web/build filled (SKORN_PAGES); SKORN_NATIVE_CASES is the desktop
// build of the library cases, whose saved picture the page's must equal.
//
// Pictures are read from the page's canvas exactly, so the checks of the
// real-window tests (tests/e2e) hold here with no tolerance. Every wait polls
// until a deadline, so a slow machine only makes the tests slower.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const PAGES = process.env.SKORN_PAGES;
const NATIVE_CASES = process.env.SKORN_NATIVE_CASES;
const CHROMIUM = process.env.SKORN_CHROMIUM || '/usr/bin/chromium';

let server, base, context, profile;

before(async () => {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  server = http.createServer((req, res) => {
    let file = path.join(PAGES, decodeURIComponent(new URL(req.url, 'http://page').pathname));
    if (file.endsWith('/')) file += 'index.html';
    fs.readFile(file, (err, data) => {
      res.writeHead(err ? 404 : 200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(err ? '' : data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skorn-chromium-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1000, height: 700 },
    // No connections of its own: this machine's network refuses them.
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await context?.close();
  server?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// ---- pictures ---------------------------------------------------------------

class Picture {
  constructor(w, h, rgba) { Object.assign(this, { w, h, rgba }); }
  pixel(x, y) { const i = 4 * (y * this.w + x); return [this.rgba[i], this.rgba[i + 1], this.rgba[i + 2]]; }
  // Points whose brightest channel is above `dark`, in rows top..bottom.
  lit(dark = 0, top = 0, bottom = this.h) {
    const out = [];
    for (let y = top; y < bottom; ++y)
      for (let x = 0; x < this.w; ++x) if (Math.max(...this.pixel(x, y)) > dark) out.push([x, y]);
    return out;
  }
}

const isGrey = ([r, g, b]) => r === g && g === b;
const isWhite = ([r, g, b]) => r === 255 && g === 255 && b === 255;
const median = (v) => v.slice().sort((a, b) => a - b)[v.length >> 1];

// The white pixels of `cells` text cells from `left` on `baseline`, as a key.
function labelMask(pic, left, cells, baseline) {
  const on = [];
  for (let y = baseline - 13; y < baseline + 4; ++y)
    for (let x = left; x < left + 8 * cells; ++x) if (isWhite(pic.pixel(x, y))) on.push(`${x},${y}`);
  return on;
}

// Colours drawn as exactly one whole size x size square: {colour: [left, top]}.
function squares(pic, size, top, bottom) {
  const spots = new Map();
  for (const [x, y] of pic.lit(0, top, bottom)) {
    const c = pic.pixel(x, y).join();
    if (!spots.has(c)) spots.set(c, []);
    spots.get(c).push([x, y]);
  }
  const found = new Map();
  for (const [c, pts] of spots) {
    const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
    if (pts.length === size * size && Math.max(...xs) - Math.min(...xs) === size - 1 &&
        Math.max(...ys) - Math.min(...ys) === size - 1) found.set(c, [Math.min(...xs), Math.min(...ys)]);
  }
  return found;
}

// The page's canvas exactly, alpha included.
async function shot(page) {
  const { w, h, data } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { w: c.width, h: c.height, data: btoa(s) };
  });
  return new Picture(w, h, Buffer.from(data, 'base64'));
}

// ---- a program's page ----------------------------------------------------------

class Program {
  // `hash`: the end of the page's address, which some test programs read.
  static async open(name, size, hash = '') {
    const p = new Program();
    p.name = name + hash;
    p.page = await context.newPage();
    p.output = [];
    p.page.on('console', (m) => p.output.push(m.text()));
    p.page.on('pageerror', (e) => p.output.push(`page error: ${e.message}`));
    await p.page.goto(`${base}/${name}/${hash}`);
    await p.until(async () => p.page.evaluate(() => document.body.dataset.state), (s) => s === 'running',
      'the page running its program');
    const box = await p.until(async () => p.page.locator('#canvas').boundingBox(),
      (b) => b && b.width >= size[0], 'the window open');
    p.box = box;
    p.zoom = box.width / size[0];
    const shape = await p.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height];
    });
    assert.deepEqual(shape, size, "the window's size");
    // The line under the picture says only what is true of every program:
    // not which key ends it.
    const said = await p.page.evaluate(() => document.getElementById('status').textContent);
    assert.equal(said, 'The program is running.', 'the line under a running program');
    return p;
  }

  async close() { await this.page.close(); }

  async shot() { return shot(this.page); }

  // Polls measure() until accept() takes its value; gives the value.
  async until(measure, accept, what, deadline = 15000) {
    const end = Date.now() + deadline;
    let value;
    for (;;) {
      value = await measure();
      if (accept(value)) return value;
      if (Date.now() > end) {
        const shown = value instanceof Picture ? '(a picture)' : JSON.stringify(value)?.slice(0, 300);
        assert.fail(`${this.name}: not seen within ${deadline / 1000} s: ${what}; last ${shown}\n` +
          this.output.slice(-5).join('\n'));
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Polls pictures until accept(measure(picture)); gives [picture, value].
  async untilPicture(measure, accept, what, deadline) {
    let pic;
    const value = await this.until(async () => measure(pic = await this.shot()), accept, what, deadline);
    return [pic, value];
  }

  async drawn(judge) {
    return this.untilPicture(judge, (v) => v === true, `the picture of ${this.name}`);
  }

  // The pointer to pixel (x, y) of the window.
  async point(x, y) {
    await this.page.mouse.move(this.box.x + (x + 0.5) * this.zoom, this.box.y + (y + 0.5) * this.zoom);
  }

  async endsWith(status) {
    const state = await this.until(
      async () => this.page.evaluate(() => [document.body.dataset.state, document.body.dataset.status]),
      (s) => s[0] === 'ended', `${this.name} ending`, 10000);
    assert.equal(state[1], String(status), `${this.name}'s exit status`);
  }

  // Wheel, middle click, a right-button drag and keys of every kind.
  async everyKindOfInput(inside) {
    const m = this.page.mouse, k = this.page.keyboard;
    await this.point(...inside);
    for (const dy of [-100, 100, -100]) await m.wheel(0, dy);
    await m.click(this.box.x + inside[0] * this.zoom, this.box.y + inside[1] * this.zoom, { button: 'middle' });
    await m.down({ button: 'right' });
    await this.point(inside[0] + 30, inside[1] + 10);
    await m.up({ button: 'right' });
    await this.point(...inside);
    for (const key of ['a', 'Enter', 'Tab', 'Backspace', 'ArrowLeft', 'F1', 'Shift+Z', 'Control+c']) await k.press(key);
  }
}

// ---- the library cases ---------------------------------------------------------------

function readBmp(bytes) {
  const w = bytes.readInt32LE(18), h = bytes.readInt32LE(22), pitch = (w * 3 + 3) & ~3;
  const rgba = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const i = 54 + (h - 1 - y) * pitch + 3 * x, o = 4 * (y * w + x);
      rgba[o] = bytes[i + 2];
      rgba[o + 1] = bytes[i + 1];
      rgba[o + 2] = bytes[i];
    }
  return new Picture(w, h, rgba);
}

test('library cases: exact pixels, key codes, mouse, timer, the shown and the saved picture', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'skorn-cases-'));
  try {
    execFileSync(NATIVE_CASES, [folder], { env: { ...process.env, SDL_VIDEODRIVER: 'dummy' } });
    const desktop = fs.readFileSync(path.join(folder, 'library_cases.bmp'));

    const page = await context.newPage();
    const output = [];
    page.on('console', (m) => output.push(m.text()));
    const download = page.waitForEvent('download', { timeout: 30000 });
    await page.goto(`${base}/library_cases/`);
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 30000 });
    const failures = output.filter((l) => !l.startsWith('ok ') && !/^\d+ passed, 0 failed$/.test(l));
    assert.deepEqual(failures, [], 'cases that failed in the page');
    assert.match(output.at(-1), /^\d+ passed, 0 failed$/);
    assert.equal(await page.evaluate(() => document.body.dataset.status), '0');

    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'library_cases.bmp');
    const bytes = fs.readFileSync(await saved.path());
    assert.ok(bytes.equals(desktop), 'the downloaded BMP is byte for byte the desktop\'s');

    const shown = (await shot(page)).rgba;
    const want = readBmp(desktop);
    for (let i = 0; i < want.w * want.h; ++i) {
      const got = [...shown.subarray(4 * i, 4 * i + 4)], exp = [...want.rgba.subarray(4 * i, 4 * i + 3), 255];
      assert.deepEqual(got, exp, `the canvas at (${i % want.w}, ${Math.floor(i / want.w)})`);
    }
    await page.close();
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

// ---- the unit tables in a page ---------------------------------------------------------

// GoogleTest's own lines, as the page's console has them.
function gtestSummary(lines) {
  const ran = lines.map((l) => /^\[==========\] (\d+) tests? from .* ran\./.exec(l)).find(Boolean);
  const passed = lines.map((l) => /^\[  PASSED  \] (\d+) tests?\./.exec(l)).find(Boolean);
  const failed = lines.map((l) => /^\[  FAILED  \] (?!\d+ tests?,)([\w/.]+)/.exec(l)).filter(Boolean).map((m) => m[1]);
  return { ran: ran ? Number(ran[1]) : -1, passed: passed ? Number(passed[1]) : -1, failed: [...new Set(failed)] };
}

describe('the unit tables', () => {
  // tests/unit's drawing, shapes, text and canvas tables, built against the
  // page's backend (tests/web/unit), shuffled as the desktop runs them.
  test('every case of the library\'s unit tables passes in the page', async () => {
    const page = await context.newPage();
    const output = [];
    page.on('console', (m) => output.push(...m.text().split('\n')));
    page.on('pageerror', (e) => output.push(`page error: ${e.message}`));
    await page.goto(`${base}/unit_tables/`);
    // A test that hangs never lets the page end: its output says where.
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 120000 })
      .catch(() => assert.fail(`the page never ended:\n${output.slice(-20).join('\n')}`));
    const { ran, passed, failed } = gtestSummary(output);
    const errors = output.filter((l) => l.startsWith('page error'));
    assert.deepEqual({ failed, errors }, { failed: [], errors: [] }, output.slice(-40).join('\n'));
    assert.ok(ran > 0, `no tests ran:\n${output.slice(-20).join('\n')}`);
    assert.equal(passed, ran, 'every test that ran passed');
    assert.equal(await page.evaluate(() => document.body.dataset.status), '0');
    await page.close();
  });
});

// ---- the programs ------------------------------------------------------------------------

describe('snowflakes', () => {
  const flakes = (pic) => pic.lit(0, 0, 340).length;
  const label = (pic) => labelMask(pic, 10 + 8 * 9, 12, 360).join(' ');
  const judge = (pic) => {
    const coloured = pic.lit().filter(([x, y]) => !isGrey(pic.pixel(x, y))).length;
    const fixed = labelMask(pic, 10, 9, 360).length, n = flakes(pic);
    return (!coloured && n >= 500 && fixed >= 60) || `${coloured} coloured, ${n} flakes, ${fixed} label pixels`;
  };

  test('its picture; the mouse, Space and every kind of input reach it; Escape ends it', async () => {
    const p = await Program.open('snowflakes', [400, 400]);
    const [pic] = await p.drawn(judge);
    // The label shows the last mouse position.
    const before = label(pic);
    await p.point(300, 100);
    await p.untilPicture(label, (l) => l !== before, 'the label showing the pointer');
    const n0 = flakes(await p.shot());
    await p.page.keyboard.press('Space');
    await p.untilPicture(flakes, (n) => n >= 1.3 * n0, `more than ${n0} flakes`);
    await p.everyKindOfInput([300, 100]);
    await p.drawn(judge);
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    await p.close();
  });
});

describe('particles', () => {
  const sq = (pic) => squares(pic, 6, 0, 340);
  const label = (pic) => labelMask(pic, 10 + 8 * 11, 12, 360).join(' ');
  const judge = (pic) => {
    const found = sq(pic), colourful = [...found.keys()].filter((c) => !isGrey(c.split(',').map(Number))).length;
    const fixed = labelMask(pic, 10, 11, 360).length;
    return (found.size >= 25 && colourful >= 15 && fixed >= 60) ||
      `${found.size} squares, ${colourful} coloured, ${fixed} label pixels`;
  };

  test('its picture; the mouse, Space and every kind of input reach it; Escape ends it', async () => {
    const p = await Program.open('particles', [800, 400]);
    const [pic] = await p.drawn(judge);
    const before = label(pic);
    await p.point(400, 200);
    await p.untilPicture(label, (l) => l !== before, 'the label showing the pointer');
    const n0 = sq(pic).size;
    await p.page.keyboard.press('Space');
    await p.untilPicture((q) => sq(q).size, (n) => n >= 1.4 * n0, `more than ${n0} squares`);
    await p.everyKindOfInput([100, 200]);
    await p.drawn(judge);
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    await p.close();
  });
});

// Heat v is drawn as (v, v / 5, 0): every pixel exactly so.
function fireColours(pic) {
  let wrong = 0, hottest = 0;
  for (let y = 0; y < pic.h; ++y)
    for (let x = 0; x < pic.w; ++x) {
      const [r, g, b] = pic.pixel(x, y);
      if (b !== 0 || g !== Math.floor(r / 5)) ++wrong;
      hottest = Math.max(hottest, r);
    }
  return [wrong, hottest];
}

function hotSpot(pic, threshold = 100) {
  const hot = pic.lit(threshold - 1);
  return hot.length ? [median(hot.map((p) => p[0])), median(hot.map((p) => p[1]))] : null;
}

describe('fire', () => {
  const judge = (pic) => {
    const [wrong, hottest] = fireColours(pic);
    const row = (y) => { let s = 0; for (let x = 0; x < 130; ++x) s += pic.pixel(x, y)[0]; return s / 130; };
    let bottom = 0, top = 0;
    for (let y = 80; y < 100; ++y) bottom += row(y) / 20;
    for (let y = 0; y < 30; ++y) top += row(y) / 30;
    return (!wrong && hottest >= 200 && bottom >= 40 && top <= bottom / 4) ||
      `${wrong} pixels not of the flame, hottest ${hottest}, bottom ${bottom.toFixed(0)}, top ${top.toFixed(0)}`;
  };

  test('its picture; every kind of input reaches it; Escape ends it', async () => {
    const p = await Program.open('fire', [130, 100]);
    await p.drawn(judge);
    await p.everyKindOfInput([60, 50]);
    await p.drawn(judge);
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    await p.close();
  });
});

describe('mousefire', () => {
  const judge = (pic) => {
    const [wrong, hottest] = fireColours(pic);
    return (!wrong && hottest >= 100) || `${wrong} pixels not of the flame, hottest ${hottest}`;
  };

  test('its picture; the flame follows the pointer; Escape ends it', async () => {
    const p = await Program.open('mousefire', [130, 100]);
    await p.untilPicture(hotSpot, (s) => s && s[0] <= 8 && s[1] >= 85, 'a flame at the bottom left');
    for (const [x, y] of [[90, 40], [30, 75], [110, 90]]) {
      await p.point(x, y);
      await p.untilPicture(hotSpot, (s) => s && Math.abs(s[0] - (x + 1)) <= 3 && s[1] >= y - 15 && s[1] <= y,
        `a flame at (${x}, ${y})`);
    }
    await p.everyKindOfInput([60, 50]);
    await p.drawn(judge);
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    await p.close();
  });
});

describe('fountain', () => {
  // Top-left corners of uniform grey 4 x 4 squares at least this bright.
  const drops = (pic, bright = 16) => {
    const out = [];
    for (const [x, y] of pic.lit(bright - 1)) {
      const p = pic.pixel(x, y).join(), same = (dx, dy) => pic.pixel(x + dx, y + dy).join() === p;
      if (x > pic.w - 4 || y > pic.h - 4 || (x > 0 && same(-1, 0)) || (y > 0 && same(0, -1))) continue;
      let all = true;
      for (let j = 0; j < 4 && all; ++j) for (let i = 0; i < 4 && all; ++i) all = same(i, j);
      if (all) out.push([x, y]);
    }
    return out;
  };
  const judge = (pic) => {
    const lit = pic.lit(), greys = lit.filter(([x, y]) => isGrey(pic.pixel(x, y))).length, n = drops(pic).length;
    return (greys === lit.length && n >= 10) || `${lit.length - greys} lit pixels not grey, ${n} drops`;
  };

  test('its picture; the spray follows the pointer; Space makes it denser; Escape ends it', async () => {
    const p = await Program.open('fountain', [800, 600]);
    await p.drawn(judge);
    for (const [x, y] of [[200, 250], [600, 350]]) {
      await p.point(x, y);
      await p.untilPicture((pic) => {
        const d = drops(pic, 170);
        return d.length ? [median(d.map((q) => q[0])), median(d.map((q) => q[1])), d.length] : null;
      }, (m) => m && m[2] >= 5 && Math.abs(m[0] - x) <= 70 && m[1] >= y - 130 && m[1] <= y + 20,
      `young drops spraying from (${x}, ${y})`);
    }
    // The first hundred drops spread out over their first life (about 2 s):
    // the most seen then is what a hundred look like.
    await p.point(400, 250);
    let n0 = 0;
    for (const end = Date.now() + 2500; Date.now() < end;) n0 = Math.max(n0, drops(await p.shot()).length);
    for (let i = 0; i < 2; ++i) await p.page.keyboard.press('Space');
    await p.untilPicture((pic) => drops(pic).length, (n) => n >= 1.8 * n0, `more than ${n0} drops`);
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    await p.close();
  });
});

describe('the gameloop lesson', () => {
  // Where the dot is: the one green 5 x 5 square, by its top-left corner.
  const dot = (pic) => squares(pic, 5, 0, 240).get('120,220,120') || null;

  test('held keys move the dot until they are let go (a letter too), the held button puts it at the pointer',
    async () => {
      const p = await Program.open('gameloop', [320, 240]);
      const k = p.page.keyboard;
      await p.untilPicture(dot, (d) => d && d[0] === 158 && d[1] === 118, 'the dot in the middle');
      await p.point(200, 200);  // the pointer over the window, its button up
      await k.down('ArrowRight');
      await p.untilPicture(dot, (d) => d && d[0] > 200, 'the dot moving right while the arrow is held');
      await k.up('ArrowRight');
      // Two pictures 400 ms apart, once a frame drawn after the release shows.
      const stopped = async (what) => {
        await new Promise((r) => setTimeout(r, 300));
        const [, a] = await p.untilPicture(dot, (d) => d !== null, what);
        await new Promise((r) => setTimeout(r, 400));
        const [, b] = await p.untilPicture(dot, (d) => d !== null, what);
        return [a, b];
      };
      let [a, b] = await stopped('the dot after the arrow was let go');
      assert.deepEqual(b, a, 'the dot stands once the arrow is let go');
      // A letter's release is not an event, but the loop sees it let go.
      await k.down('w');
      await p.untilPicture(dot, (d) => d && d[1] < a[1] - 20, 'the dot moving up while W is held');
      await k.up('w');
      [a, b] = await stopped('the dot after W was let go');
      assert.deepEqual(b, a, 'the dot stands once W is let go');
      await p.point(40, 50);
      await p.page.mouse.down();
      await p.untilPicture(dot, (d) => d && d[0] === 38 && d[1] === 48, 'the dot at the pointer');
      await p.page.mouse.up();
      await k.press('Escape');
      await p.endsWith(0);
      await p.close();
    });
});

describe("a learner's one-file program", () => {
  test('its page draws, takes clicks and keys, and ends with its own status when the page goes', async () => {
    const p = await Program.open('own/learner.first-try', [200, 150]);
    assert.equal(await p.page.title(), 'learner.first-try', "the page's title is the program's name");
    await p.drawn((pic) => {
      const bg = pic.pixel(5, 5).join(), text = pic.lit(0, 17, 35).filter(([x, y]) => pic.pixel(x, y).join() === '255,255,0');
      return (bg === '0,0,80' && text.length >= 40) || `background ${bg}, ${text.length} yellow pixels`;
    });
    await p.point(100, 100);
    await p.page.mouse.down();
    await p.page.mouse.up();
    await p.untilPicture((pic) => [pic.pixel(100, 100), pic.pixel(104, 104), pic.pixel(105, 105)].join(' '),
      (v) => v === '255,0,0 255,0,0 0,0,80', 'a red square at the click');
    await p.page.keyboard.press('Space');
    await p.page.keyboard.press('Space');
    // Leaving the page ends the program as closing a window does.
    await p.page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    await p.endsWith(2);
    await p.close();
  });

  test('its input queue is bounded: pointer motion merges once 127 wait; keys, buttons and the close stay, in order',
    async () => {
      const p = await Program.open('own/learner.first-try', [200, 150]);
      // All in one turn of the page, so the program reads nothing meanwhile.
      const queued = await p.page.evaluate(() => {
        const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
        const at = (x, y) => ({ bubbles: true, clientX: r.left + x, clientY: r.top + y });
        const moves = (n) => { for (let i = 0; i < n; ++i) c.dispatchEvent(new MouseEvent('mousemove', at(1 + i % 50, 5))); };
        moves(5000);
        window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyA', key: 'a' }));
        moves(5000);
        c.dispatchEvent(new MouseEvent('mousedown', { ...at(20, 30), button: 0 }));
        moves(5000);
        window.dispatchEvent(new MouseEvent('mouseup', { ...at(20, 30), button: 0 }));
        moves(5000);
        window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
        window.dispatchEvent(new Event('pagehide'));
        return skornWeb.queue.map((e) => e.kind);
      });
      const MOTION = 2;
      const kept = queued.filter((k) => k !== MOTION);
      assert.deepEqual(kept, [1, 3, 3, 1, 5], 'the key, the press and release, Space and the close, in order');
      assert.ok(queued.length <= 127 + 2 * kept.length, `${queued.length} events waiting`);
      assert.equal(queued.slice(0, 127).filter((k) => k === MOTION).length, 127, 'motion as it came until 127 waited');
      // The program then reads them all: the click is painted, Space counted.
      await p.untilPicture((pic) => pic.pixel(20, 30).join(), (v) => v === '255,0,0', 'a red square at the click');
      await p.endsWith(1);
      await p.close();
    });

  test('the picture beside its source is packaged with the page and loads pixel for pixel', async () => {
    const p = await Program.open('own/loads-a-sprite', [64, 48]);
    const sprite = readBmp(fs.readFileSync(new URL('./sprite/sprite.bmp', import.meta.url)));
    const want = (x, y) => (x >= 5 && x < 5 + sprite.w && y >= 7 && y < 7 + sprite.h
      ? sprite.pixel(x - 5, y - 7) : [0, 0, 80]).join();
    await p.drawn((pic) => {
      for (let y = 0; y < pic.h; ++y)
        for (let x = 0; x < pic.w; ++x)
          if (pic.pixel(x, y).join() !== want(x, y)) return `(${x},${y}) is ${pic.pixel(x, y)}, expected ${want(x, y)}`;
      return true;
    });
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    await p.close();
  });
});

// A PNG's pixels, for the files the tests make themselves: 8-bit RGBA, each
// row with filter 0 (as tools/assets/ball.py writes them).
function readPng(bytes) {
  let at = 8, w = 0, h = 0;
  const idat = [];
  while (at < bytes.length) {
    const len = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    if (type === 'IHDR') {
      w = bytes.readUInt32BE(at + 8);
      h = bytes.readUInt32BE(at + 12);
      assert.deepEqual([bytes[at + 16], bytes[at + 17], bytes[at + 20]], [8, 6, 0], '8-bit RGBA, not interlaced');
    }
    if (type === 'IDAT') idat.push(bytes.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), rgba = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; ++y) {
    assert.equal(raw[y * (4 * w + 1)], 0, 'filter 0');
    raw.copy(rgba, 4 * w * y, y * (4 * w + 1) + 1, (y + 1) * (4 * w + 1));
  }
  return { w, h, rgba };
}

describe('a PNG with alpha', () => {
  test('the PNG beside its source is packaged with the page and blends by its alpha', async () => {
    const p = await Program.open('own/loads-a-png', [64, 48]);
    const ball = readPng(fs.readFileSync(new URL('./png/ball.png', import.meta.url)));
    const stripe = (x) => (x % 8 < 4 ? [0, 40, 160] : [200, 40, 0]);
    const want = (x, y) => {
      const d = stripe(x);
      if (x < 5 || y < 7 || x >= 5 + ball.w || y >= 7 + ball.h) return d.join();
      const i = 4 * ((y - 7) * ball.w + (x - 5)), a = ball.rgba[i + 3];
      return d.map((v, c) => Math.floor((ball.rgba[i + c] * a + v * (255 - a) + 127) / 255)).join();
    };
    await p.drawn((pic) => {
      for (let y = 0; y < pic.h; ++y)
        for (let x = 0; x < pic.w; ++x)
          if (pic.pixel(x, y).join() !== want(x, y)) return `(${x},${y}) is ${pic.pixel(x, y)}, expected ${want(x, y)}`;
      return true;
    });
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    await p.close();
  });
});

// ---- a program that never waits ---------------------------------------------------------

describe('a program that never waits', () => {
  const KEY = 1, BUTTON = 3;
  const blue = (pic) => pic.pixel(80, 60).join() === '0,0,80' || `the middle is ${pic.pixel(80, 60)}`;

  // How long the page takes to run a turn of its own (a 20 ms timeout), at
  // most `most` ms: the page is stuck behind the program if it cannot.
  async function turn(p, most = 2000) {
    const start = Date.now();
    const done = p.page.evaluate(() => new Promise((r) => setTimeout(r, 20)));
    const late = new Promise((r) => setTimeout(r, most, 'late'));
    assert.notEqual(await Promise.race([done, late]), 'late', `${p.name}: the page had no turn within ${most} ms`);
    return Date.now() - start;
  }

  // Each loop, and how the page is left: for another address, or closed
  // (which runs its beforeunload first).
  for (const [loop, leave] of [['dots', 'goto'], ['lines', 'close'], ['boxes', 'goto'], ['text', 'close'],
    ['pixels', 'goto']])
    test(`drawing (${loop}) in a loop, never refreshing: the page paints, takes input and can be left (${leave})`,
      { timeout: 30000 }, async () => {
        const p = await Program.open('own/never-waits', [160, 120], `#${loop}`);
        await p.drawn(blue);
        for (let i = 0; i < 5; ++i) await turn(p);
        await p.point(50, 50);
        await p.page.mouse.down();
        await p.page.mouse.up();
        await p.page.keyboard.press('a');
        const kinds = await p.page.evaluate(() => skornWeb.queue.map((e) => e.kind).filter((k) => k !== 2));
        assert.deepEqual(kinds, [BUTTON, BUTTON, KEY, KEY], 'the click and the key, queued for the program');
        // Leaving the page ends the program, as closing a window does.
        if (leave === 'goto') {
          await p.page.goto('about:blank', { timeout: 10000 });
          await p.close();
        } else {
          const closed = new Promise((r) => p.page.once('close', () => r('closed')));
          await p.page.close({ runBeforeUnload: true });
          const late = new Promise((r) => setTimeout(r, 10000, 'late'));
          assert.equal(await Promise.race([closed, late]), 'closed', `${p.name}: the page closed`);
        }
      });

  test('busy-waiting on gin.time(): the page takes its turns and input meanwhile, and the wait ends',
    { timeout: 30000 }, async () => {
      const p = await Program.open('own/never-waits', [160, 120], '#clock');
      // The blue is shown before the wait and replaced by green after it.
      await p.drawn(blue);
      for (let i = 0; i < 5; ++i) await turn(p);
      await p.page.keyboard.press('Escape');
      // Four seconds on, the wait is over and reads the Escape given meanwhile.
      await p.endsWith(5);
      await p.close();
    });
});

// ---- the zoom lesson: a title, and a 130 x 100 picture zoomed 4 times -------------------

describe('the zoom lesson', () => {
  test("its page shows each pixel as a 4 x 4 block, takes the pointer in the picture's pixels and names its paint in the title",
    async () => {
      const p = await Program.open('zoom', [520, 400]);
      assert.equal(await p.page.title(), 'Pixel painter: red');
      // Every 4 x 4 block of the canvas is one colour.
      const blocks = (pic) => {
        for (let y = 0; y < pic.h; y += 4)
          for (let x = 0; x < pic.w; x += 4) {
            const c = pic.pixel(x, y).join();
            for (let j = 0; j < 4; ++j)
              for (let i = 0; i < 4; ++i) if (pic.pixel(x + i, y + j).join() !== c) return `the block at (${x}, ${y})`;
          }
        return true;
      };
      await p.drawn((pic) => {
        const text = pic.lit(40, 0, 100).length;
        return text > 100 ? blocks(pic) : `${text} lit pixels of the text`;
      });
      await p.point(200, 200);
      await p.page.mouse.down({ button: 'right' });
      await p.page.mouse.up({ button: 'right' });
      await p.until(() => p.page.title(), (t) => t === 'Pixel painter: yellow', 'the next paint in the title');
      // A stroke from the window's (41, 42) to (85, 42): the picture's (10, 10)
      // to (21, 10), shown in columns 40..87 of rows 40..43.
      await p.point(41, 42);
      await p.page.mouse.down();
      await p.point(85, 42);
      await p.page.mouse.up();
      const [pic] = await p.untilPicture((q) => {
        const lit = [];
        for (let y = 30; y < 54; ++y)
          for (let x = 30; x < 100; ++x) if (q.pixel(x, y).join() === '250,210,40') lit.push([x, y]);
        return lit.length === 48 * 4 && lit.every(([x, y]) => x >= 40 && x < 88 && y >= 40 && y < 44) ? true : lit.length;
      }, (v) => v === true, 'the stroke in 4 x 4 blocks');
      assert.equal(blocks(pic), true);
      await p.page.keyboard.press('Escape');
      await p.endsWith(0);
      await p.close();
    });
});

// ---- sound: silent until the first key, then the library's mixer feeds Web Audio --------

test('sound: a play before the first key says false; after it the mixer\'s tone plays', { timeout: 30000 },
  async () => {
    const p = await Program.open('own/beeps', [64, 48]);
    await p.until(async () => p.output, (o) => o.includes('before 0'), 'the play before any key refused');
    assert.equal(await p.page.evaluate(() => skornWeb.audio.context), null, 'no sound opened before a key');
    await p.page.keyboard.press('a');
    await p.until(async () => p.output, (o) => o.includes('play 1'), 'the play after the key');
    // 1000 Hz at a quarter of full scale: its peak is 8192 exactly, both sides.
    const heard = await p.until(async () => p.page.evaluate(() => [skornWeb.audio.frames, skornWeb.audio.peak]),
      (a) => a[0] > 4096 && a[1] === 8192, 'the tone mixed for the page');
    assert.ok(heard[0] > 0);
    await p.page.keyboard.press('Escape');
    await p.endsWith(0);
    assert.equal(await p.page.evaluate(() => skornWeb.audio.context), null, 'the sound closed at the end');
    await p.close();
  });
