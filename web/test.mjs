// The game's page in a real browser: headless Chromium (Debian's, software WebGL 2) driven through
// its DevTools protocol by puppeteer-core, emulating a phone held sideways (844 x 390 CSS px at a
// pixel ratio of 3, touch). A fresh install answers the consent form, meets the menu, is tapped through the
// first-run panel, the garage (a bus unlocked by the rewarded offer, the ad closed) and the city mode
// to level 0; the driver walks to the bus and boards, and the bus is driven with two fingers at once
// (gas and steering), then on to the drop-off, steered back to the road by the arrows, until the
// completion pays its coins. Screenshots of the menu and the level are checked for what must be on
// them, and the menu, the settings, the garage, the level (on foot and aboard, with its driving
// controls) and the completion against a phone's sizes from the layout the game reports (web/layout.mjs). The page is then reloaded: the save (the coins, the unlock) must have come back from IndexedDB. The page hidden and shown
// again must bring the app-open ad, and a second tab on the same save must say so and not start.
// As the bus moves off the phone is held upright and turned back (the game waits meanwhile), and a second fresh
// install on a phone checks the consent form's sizes, its options page and the privacy options. The menu's
// Privacy link must open the settings' address in a new tab, and the page ask for persistent storage at the
// first touch. Then the save under storage trouble, through the DevTools protocol: a 1 KB quota from the
// first load (the notice shows and the game plays on; the quota lifted, the save gets through), the site's
// IndexedDB cleared during play, the save's database deleted from the page, and write-backs left unanswered
// behind another transaction (the notice shows; let go, the save gets through); after each the next load
// must have the player's progress.
//
//   node web/test.mjs PAGE_FOLDER SHOTS_FOLDER [--figures RUNS]
//
// With --figures, the page is also loaded RUNS more times in fresh profiles for the figures: time to
// the first frame and to the first menu frame, and the frame time (medians).
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { layoutFigures, layoutProblems } from './layout.mjs';
import { readPng } from './png.mjs';
import { serve } from './serve.mjs';

const [pageFolder, shots, ...rest] = process.argv.slice(2);
if (!pageFolder || !shots) {
  console.error('usage: node web/test.mjs PAGE_FOLDER SHOTS_FOLDER [--figures RUNS]');
  process.exit(2);
}
const figureRuns = rest[0] === '--figures' ? Number(rest[1] || 5) : 0;
// puppeteer-core is installed beside the shots by ./dev from web/package-lock.json.
const { default: puppeteer } = await import(process.env.BUSGAME_PUPPETEER || 'puppeteer-core');
mkdirSync(shots, { recursive: true });

// The phone's screen in CSS px and its pixel ratio; the pictures come in its device pixels.
const width = 844, height = 390, pixelRatio = 3;
const chromiumFlags = ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  `--window-size=${width},${height}`, '--autoplay-policy=no-user-gesture-required'];

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? '  ok  ' : '  FAIL'}  ${what}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function launch() {
  return puppeteer.launch({ executablePath: process.env.BUSGAME_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: chromiumFlags, defaultViewport: null });
}

async function openPage(context, url, log) {
  const page = await context.newPage();
  await page.setViewport({ width, height, hasTouch: true, isMobile: true, isLandscape: true, deviceScaleFactor: pixelRatio });
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  await page.goto(url);
  return page;
}

const stats = (page) => page.evaluate(() => busgameStats);
async function waitFor(page, what, predicate, timeoutMs, arg) {
  try {
    await page.waitForFunction(predicate, { timeout: timeoutMs, polling: 100 }, arg);
    return true;
  } catch {
    check(false, `${what} (not within ${timeoutMs / 1000} s)`);
    return false;
  }
}

// Where the game has `name` on the canvas (a UI path or a driving control), in page pixels; null if not there.
async function find(page, name) {
  const rect = await page.evaluate((n) => {
    const text = Module.ccall('busgame_web_find', 'string', ['string'], [n]);
    if (!text) return null;
    const [x, y, w, h] = text.split(' ').map(Number);
    const canvas = Module.canvas;
    const sx = canvas.clientWidth / canvas.width, sy = canvas.clientHeight / canvas.height;
    return { x: x * sx, y: y * sy, w: w * sx, h: h * sy };
  }, name);
  return rect && { ...rect, cx: rect.x + rect.w / 2, cy: rect.y + rect.h / 2 };
}
async function waitForUi(page, name, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const rect = await find(page, name);
    if (rect) return rect;
    await sleep(100);
  }
  check(false, `${name} shows (not within ${timeoutMs / 1000} s)`);
  return null;
}
async function tap(page, name) {
  const rect = await waitForUi(page, name);
  if (!rect) return false;
  await page.touchscreen.tap(rect.cx, rect.cy);
  await sleep(300);
  return true;
}
const readKey = (page, key) => page.evaluate((k) => Module.ccall('busgame_web_read_progress', 'number', ['string'], [k]), key);

// --- what a screenshot must show ---
async function shoot(page, name) {
  const file = join(shots, name);
  await page.screenshot({ path: file });
  return readPng(await (await import('node:fs/promises')).readFile(file));
}
// The share of pixels in a rectangle (page pixels, the picture being in the screen's device pixels) that
// pass `test`.
// A rectangle of the page (CSS px) in a screenshot's own pixels.
function inImage(image, area) {
  const k = image.width / width;
  return { x: area.x * k, y: area.y * k, w: area.w * k, h: area.h * k };
}
function share(image, area, test) {
  const rect = inImage(image, area);
  let hit = 0, all = 0;
  for (let y = Math.max(0, Math.floor(rect.y)); y < Math.min(image.height, rect.y + rect.h); y++) {
    for (let x = Math.max(0, Math.floor(rect.x)); x < Math.min(image.width, rect.x + rect.w); x++) {
      const i = (y * image.width + x) * 4;
      if (test(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2])) hit++;
      all++;
    }
  }
  return all ? hit / all : 0;
}
const whole = { x: 0, y: 0, w: width, h: height };

// --- a phone's sizes, from the layout the game reports ---
const layoutOf = async (page) => JSON.parse(await page.evaluate(() => Module.ccall('busgame_web_layout', 'string', [], [])) || 'null');
const phoneSizes = [];
// The screen as it stands against a phone's rules: every interactable (the driving controls too) at least
// 44 x 44 CSS px, every text at least 12 CSS px and whole, nothing off the screen or under the medium
// rectangle; `expect` names what must be on it, so the check is of the screen meant.
async function checkLayout(page, screen, expect = []) {
  const report = await layoutOf(page);
  if (!check(report !== null, `${screen}: the game reports its layout`)) return;
  // The canvas draws at the screen's pixel ratio, up to twice the page's pixels.
  const canvasRatio = await page.evaluate(() => Module.canvas.width / Module.canvas.clientWidth);
  check(Math.abs(report.width - width) < 1 && Math.abs(report.height - height) < 1 &&
    Math.abs(report.pixelsPerCss - canvasRatio) < 0.01 && canvasRatio > 1,
  `${screen}: the layout is the phone's ${report.width.toFixed(0)} x ${report.height.toFixed(0)} CSS px, ` +
    `${report.pixelsPerCss} canvas pixels each (the canvas's ${canvasRatio.toFixed(2)})`);
  const names = new Set(report.elements.map((e) => e.name));
  const missing = expect.filter((n) => !names.has(n));
  check(missing.length === 0, `${screen}: shows ${expect.join(', ')}${missing.length ? ` (missing ${missing.join(', ')})` : ''}`);
  const problems = layoutProblems(report);
  const { target, text } = layoutFigures(report);
  const smallest = `smallest target ${target ? `${target.name} ${target.w.toFixed(1)} x ${target.h.toFixed(1)}` : 'none'}, ` +
    `smallest text ${text ? `${text.name} ${text.px.toFixed(1)}` : 'none'} CSS px`;
  phoneSizes.push(`${screen}: ${smallest}`);
  check(problems.length === 0, `${screen}: fit for a thumb and an eye (${smallest})` +
    problems.map((p) => `\n          ${p}`).join(''));
}
const light = (r, g, b) => r > 220 && g > 220 && b > 220;
const yellow = (r, g, b) => r > 200 && g > 150 && b < 110;
// How far apart two pictures are: the mean difference of their channels, 0 to 255.
function difference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    sum += Math.abs(a.pixels[i] - b.pixels[i]) + Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) +
      Math.abs(a.pixels[i + 2] - b.pixels[i + 2]);
  }
  return sum / (3 * a.pixels.length / 4);
}
// Distinct colours, to 4 bits a channel: a blank or one-colour frame has a handful.
function colours(image) {
  const seen = new Set();
  for (let i = 0; i < image.pixels.length; i += 4) {
    seen.add(((image.pixels[i] >> 4) << 8) | ((image.pixels[i + 1] >> 4) << 4) | (image.pixels[i + 2] >> 4));
  }
  return seen.size;
}

// Distinct colours of a rectangle (page pixels), to 4 bits a channel.
function colourCount(image, area) {
  const rect = inImage(image, area);
  const seen = new Set();
  for (let y = Math.max(0, Math.floor(rect.y)); y < Math.min(image.height, rect.y + rect.h); y++) {
    for (let x = Math.max(0, Math.floor(rect.x)); x < Math.min(image.width, rect.x + rect.w); x++) {
      const i = (y * image.width + x) * 4;
      seen.add(((image.pixels[i] >> 4) << 8) | ((image.pixels[i + 1] >> 4) << 4) | (image.pixels[i + 2] >> 4));
    }
  }
  return seen.size;
}
// How far apart two same-sized rectangles of a picture are: the mean difference of their channels.
function apart(image, areaA, areaB) {
  const a = inImage(image, areaA), b = inImage(image, areaB);
  let sum = 0, n = 0;
  for (let dy = 0; dy < Math.min(a.h, b.h); dy++) {
    for (let dx = 0; dx < Math.min(a.w, b.w); dx++) {
      const i = (Math.floor(a.y + dy) * image.width + Math.floor(a.x + dx)) * 4;
      const j = (Math.floor(b.y + dy) * image.width + Math.floor(b.x + dx)) * 4;
      for (let c = 0; c < 3; c++) sum += Math.abs(image.pixels[i + c] - image.pixels[j + c]);
      n += 3;
    }
  }
  return n ? sum / n : 0;
}
const middleOf = (r) => ({ x: r.x + r.w * 0.2, y: r.y + r.h * 0.15, w: r.w * 0.6, h: r.h * 0.6 });
const readText = (page, path) => page.evaluate((p) => Module.ccall('busgame_web_text', 'string', ['string'], [p]), path);
const maybeUi = async (page, name, timeoutMs) => {
  for (const until = Date.now() + timeoutMs; Date.now() < until; await sleep(100)) {
    const rect = await find(page, name);
    if (rect) return rect;
  }
  return null;
};

// The garage's choices as pictures: every roof, bumper, flag and driver button shows one (not a plain
// face), the choices of a row tell apart, and the parts' pictures hold the bus in its paint.
async function checkGaragePictures(page) {
  if (!(await waitForUi(page, 'Canvas/PlayersPanel/Customize/Roofs/Roofs0'))) return;
  await sleep(800);
  const image = await shoot(page, 'garage-pictures.png');
  const paint = (r, g, b) => r > 140 && g > 100 && b < 90 && r > b + 80;
  const rows = { Roofs: 4, FrontBumpers: 3, BackBumpers: 3, Flags: 6, Avatars: 4 };
  const parts = new Set(['Roofs', 'FrontBumpers', 'BackBumpers']);
  const plain = [], busless = [], alike = [];
  for (const [row, count] of Object.entries(rows)) {
    const rects = [];
    for (let j = 0; j < count; j++) {
      const rect = await find(page, `Canvas/PlayersPanel/Customize/${row}/${row}${j}`);
      if (!rect) {
        plain.push(`${row}${j} (not shown)`);
        continue;
      }
      rects.push(middleOf(rect));
      if (colourCount(image, middleOf(rect)) < 6) plain.push(`${row}${j}`);
      if (parts.has(row) && share(image, rect, paint) < 0.02) {
        busless.push(`${row}${j}`);
      }
    }
    for (let j = 1; j < rects.length; j++) {
      if (apart(image, rects[j - 1], rects[j]) < 2) alike.push(`${row}${j - 1}/${row}${j}`);
    }
  }
  check(plain.length === 0, `every garage choice shows a picture${plain.length ? ` (plain: ${plain.join(', ')})` : ''}`);
  check(busless.length === 0, `the roof and bumper pictures show the bus${busless.length ? ` (not in ${busless.join(', ')})` : ''}`);
  check(alike.length === 0, `the choices of a row tell apart${alike.length ? ` (alike: ${alike.join(', ')})` : ''}`);
}

// The completion says what the level earned: its coins counted up to what it paid, the checkpoints, the
// time and the level it opened, on a card beside its buttons that the rectangle ad leaves clear.
async function checkCompletion(page) {
  const card = await waitForUi(page, 'Canvas/CompletePanel/Results', 10000);
  if (!card) return;
  // The interstitial the completion asks for comes over the panel and holds the count; closed, it goes on.
  if (await maybeUi(page, 'ad-close', 6000)) {
    await sleep(500);
    await tap(page, 'ad-close');
  }
  await sleep(1800);
  const image = await shoot(page, 'completion.png');
  const [coins, checkpoints, time, next] = await Promise.all(['Coins', 'Checkpoints', 'Time', 'Next']
    .map((line) => readText(page, `Canvas/CompletePanel/Results/${line}`)));
  check(coins === '+1250', `the completion counts the coins paid up to +1250 ("${coins}")`);
  check(/^Checkpoints: \d of 3$/.test(checkpoints) && /^Time: \d+:\d\d$/.test(time),
    `it gives the checkpoints passed and the time ("${checkpoints}", "${time}")`);
  check(next === 'Level 2 is now open', `and says the next level opened ("${next}")`);
  const icon = await find(page, 'Canvas/CompletePanel/Results/CoinIcon');
  check(icon && share(image, icon, yellow) > 0.3, 'the coin is drawn on the card');
  check(colourCount(image, card) > 20, 'the card has its lines drawn');
}

// Two fingers at once over the DevTools protocol: each listed point is down; the list is the whole
// set each time, so a finger left out has lifted.
async function fingers(client, points) {
  const type = points.length ? 'touchStart' : 'touchEnd';
  await client.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p, i) => ({ x: p.cx, y: p.cy, id: i + 1, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// Until the game's layout shows `name` (not under a panel or a full-screen ad), closing a full-screen ad
// on the way as a player would.
async function untilShown(page, name, timeoutMs) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const report = await layoutOf(page);
    const names = new Set(report ? report.elements.map((e) => e.name) : []);
    if (names.has(name)) return true;
    if (names.has('ad-close')) await tap(page, 'ad-close');
    await sleep(250);
  }
  return check(false, `${name} shows (not within ${timeoutMs / 1000} s)`);
}

// The settings, with the medium rectangle the screen asks for at its bottom left: nothing of the
// screen under it.
async function checkSettings(page) {
  console.log('the settings, with the rectangle');
  await tap(page, 'Canvas/MainMenuPanel/SettingsButton');
  const shows = await waitFor(page, 'the rectangle shows over the settings', () => {
    const r = JSON.parse(Module.ccall('busgame_web_layout', 'string', [], []) || 'null');
    return r && r.ads.some((a) => a.size === r.rectangleAd);
  }, 15000);
  if (shows) await checkLayout(page, 'the settings', ['Canvas/SettingsPanel/Back']);
  await shoot(page, 'settings.png');
  await tap(page, 'Canvas/SettingsPanel/Back');
}

// --- the consent form and the phone held upright ---
const phoneLandscape = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const phoneUpright = { ...phoneLandscape, width: 390, height: 844, isLandscape: false };
// A form part as the game reports it (busgame_web_find "form:..."): where it is in page pixels and its
// text's size in CSS pixels.
async function formPart(page, part) {
  return page.evaluate((n) => {
    // The game answers once its first frame has run.
    if (busgameStats.firstFrame === null) return null;
    const text = Module.ccall('busgame_web_find', 'string', ['string'], [n]);
    if (!text) return null;
    const [x, y, w, h, px] = text.split(' ').map(Number);
    const canvas = Module.canvas;
    const s = canvas.clientWidth / canvas.width;
    return { x: x * s, y: y * s, w: w * s, h: h * s, cx: (x + w / 2) * s, cy: (y + h / 2) * s, px: px * s };
  }, part);
}
// A first start: the consent form comes up over the boot scene and is answered as a player does,
// with a tap on one of its buttons.
async function answerConsentForm(page, answer, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  let button = null;
  while (!button && Date.now() < until) {
    button = await formPart(page, `form:${answer}`);
    if (!button) await sleep(100);
  }
  if (!check(button !== null, `the consent form shows "${answer}"`)) return false;
  await page.touchscreen.tap(button.cx, button.cy);
  await sleep(300);
  return true;
}
const busAt = async (page) => {
  const text = await page.evaluate(() => Module.ccall('busgame_web_find', 'string', ['string'], ['at:Bus']));
  const [x, y, z] = text.split(' ').map(Number);
  return { x, y, z };
};
const metresApart = (a, b) => Math.hypot(a.x - b.x, a.y - b.y, a.z - b.z);

// On a phone: the consent form on a first start is readable and thumb-sized (every control at least
// 44 CSS pixels each way, every text at least 12), its options page switches and saves, the settings
// offer the privacy options that bring it back, and the next start shows none.
async function consentFormOnAPhone(url) {
  console.log('the consent form on a phone (844 x 390, pixel ratio 3)');
  const browser = await launch();
  const log = [];
  try {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
    await page.setViewport(phoneLandscape);
    await page.goto(url);
    if (!(await waitFor(page, 'the game starts', () => busgameStats.firstFrame !== null, 60000))) return;
    if (!(await waitForUi(page, 'form:Consent', 10000))) return;
    const sizes = async (parts, what) => {
      const small = [];
      for (const part of parts) {
        const r = await formPart(page, `form:${part}`);
        if (!r) { small.push(`${part}: not there`); continue; }
        const control = part !== 'title' && part !== 'text' && part !== 'state';
        if (control && (r.w < 44 || r.h < 44)) small.push(`${part}: ${r.w.toFixed(0)} x ${r.h.toFixed(0)} px`);
        if (r.px < 12) small.push(`${part}: text ${r.px.toFixed(1)} px`);
      }
      check(small.length === 0, `${what}: every control at least 44 CSS px, every text at least 12${small.length ? ` (${small.join('; ')})` : ''}`);
    };
    await sizes(['title', 'text', 'Consent', 'Do not consent', 'Manage options'], 'the consent form');
    const card = await formPart(page, 'form');
    const shot = await shoot(page, 'consent-form-phone.png');
    check(share(shot, card, light) > 0.5, 'the form is drawn: a light card in the middle of the screen');
    check(card.w <= 844 && card.h <= 390 && card.x >= 0 && card.y >= 0, 'the whole form is on the screen');

    const manage = await formPart(page, 'form:Manage options');
    await page.touchscreen.tap(manage.cx, manage.cy);
    if (await waitForUi(page, 'form:Save', 5000)) {
      await sizes(['title', 'text', 'state', 'Store and read data on your device', 'Ads chosen for you',
        'Measure how ads perform', 'Save'], 'its options page');
      await shoot(page, 'consent-options-phone.png');
      const storage = await formPart(page, 'form:Store and read data on your device');
      await page.touchscreen.tap(storage.cx, storage.cy);
      await sleep(300);
      await shoot(page, 'consent-options-switched-phone.png');
      const save = await formPart(page, 'form:Save');
      await page.touchscreen.tap(save.cx, save.cy);
      await sleep(300);
      check(!(await find(page, 'form')), 'Save closes the form');
    }
    if (!(await waitFor(page, 'the menu draws', () => busgameStats.firstMenuFrame !== null, 60000))) return;
    await tap(page, 'Canvas/ProfilePanel/Start');
    await tap(page, 'Canvas/MainMenuPanel/SettingsButton');
    const privacy = await waitForUi(page, 'Canvas/SettingsPanel/PrivacyOptions/Row/PrivacyOptionsButton', 5000);
    if (privacy) {
      check(privacy.w >= 44 && privacy.h >= 44, `the privacy options button is thumb-sized (${privacy.w.toFixed(0)} x ${privacy.h.toFixed(0)} CSS px)`);
      await shoot(page, 'settings-privacy-phone.png');
      await page.touchscreen.tap(privacy.cx, privacy.cy);
      if (await waitForUi(page, 'form:Consent', 5000)) {
        await shoot(page, 'privacy-options-phone.png');
        await answerConsentForm(page, 'Do not consent', 5000);
        check(!(await find(page, 'form')), 'the privacy options close with the answer');
      }
    }
    await waitFor(page, 'the save reaches IndexedDB', () => Module.busgameSave.settled() && Module.busgameSave.syncs > 0, 10000);
    await page.reload();
    if (!(await waitFor(page, 'the menu draws again', () => busgameStats.firstMenuFrame !== null, 60000))) return;
    check(!(await find(page, 'form')), 'the next start shows no consent form');
  } finally {
    writeFileSync(join(shots, 'console-consent-phone.log'), log.join('\n') + '\n');
    await browser.close();
  }
}

// A phone turned upright as the bus moves off, the gas held: the page asks for it to be turned back,
// and meanwhile the game steps no frame (the bus stays where it is) and sends no background report
// (no app-open ad comes of the turn). Turned back, the game goes on.
async function heldUpright(page, client) {
  console.log('the phone held upright while driving');
  const before = page.viewport();
  await page.setViewport(phoneLandscape);
  const gas = await waitForUi(page, 'gas', 5000);
  if (!gas) return;
  // Turned with the gas held down: the finger stays on the glass through the turn.
  await fingers(client, [gas]);
  await sleep(300);
  await page.setViewport(phoneUpright);
  const turned = await waitFor(page, 'the page asks for the phone to be turned',
    () => getComputedStyle(document.getElementById('turn')).display !== 'none', 5000);
  if (turned) {
    await sleep(300);
    const from = await busAt(page), framesFrom = (await stats(page)).frames;
    await sleep(3000);
    const to = await busAt(page), framesTo = (await stats(page)).frames;
    await shoot(page, 'upright-phone.png');
    check(metresApart(from, to) < 0.01, `held upright with the gas down, the bus stays (${metresApart(from, to).toFixed(3)} m in 3 s)`);
    check(framesTo === framesFrom, `no frame is stepped meanwhile (${framesTo - framesFrom})`);
  }
  await fingers(client, []);
  await page.setViewport(phoneLandscape);
  await waitFor(page, 'the note goes once the phone is turned back',
    () => getComputedStyle(document.getElementById('turn')).display === 'none', 5000);
  const framesBack = (await stats(page)).frames;
  await sleep(1500);
  check((await stats(page)).frames > framesBack, 'turned back, the game steps its frames again');
  check(!(await find(page, 'ad-close')), 'and no app-open ad comes of the turn');
  const pedal = await waitForUi(page, 'gas', 5000);
  if (pedal) {
    const start = await busAt(page);
    await fingers(client, [pedal]);
    await sleep(500);
    await fingers(client, []);
    const metres = metresApart(start, await busAt(page));
    check(metres > 0.05, `the bus moves on again (${metres.toFixed(2)} m in half a second of gas)`);
  }
  await page.setViewport(before);
  await sleep(500);
}

// --- the menu's outside links ---
// The privacy policy's address, as the settings have it.
const privacyAddress = JSON.parse(readFileSync(new URL('../config/fields.json', import.meta.url), 'utf8'))
  .MenuController.PrivacyAddress;
// A tap on Privacy opens the settings' address in a new tab of the browser, which gets no handle on the
// game's page, and the game plays on.
async function privacyLink(browser, page, log) {
  console.log("the privacy link: a new tab at the settings' address");
  const opened = browser.waitForTarget((t) => t.url() === privacyAddress, { timeout: 10000 }).catch(() => null);
  const linesBefore = log.length;
  await tap(page, 'Canvas/MainMenuPanel/Privacy');
  const target = await opened;
  if (check(target !== null, `a tap on Privacy opens a new tab at ${privacyAddress}`)) {
    const session = await browser.target().createCDPSession();
    const { targetInfos } = await session.send('Target.getTargets');
    await session.detach();
    const info = targetInfos.find((t) => t.url === privacyAddress);
    check(info && info.type === 'page' && info.canAccessOpener === false,
      `as a page with no handle on the game's (noopener; ${JSON.stringify(info && { type: info.type, canAccessOpener: info.canAccessOpener })})`);
    const tab = await target.page();
    if (tab) await tab.close();
  }
  check(!log.slice(linesBefore).some((l) => /cannot open/.test(l)), 'the game logs no trouble opening it');
  await page.bringToFront();
  // Headless Chromium forgets part of a page's touch emulation when another tab has been in front (a
  // finger's moves no longer reach the page): given again, as the phone it stands for never loses it.
  await page.setViewport(page.viewport());
  // Back from the browser's tab as from another app: the app-open ad comes, closed as a player would.
  if (await maybeUi(page, 'ad-close', 10000)) await tap(page, 'ad-close');
  const frames = (await stats(page)).frames;
  await sleep(500);
  check((await stats(page)).frames > frames, 'the game plays on after the link');
}

// The page asks to keep its storage at the first touch; the answer is in the console and the figures.
async function persistentStorage(page, log) {
  await waitFor(page, 'the page asks for persistent storage at the first touch',
    () => Module.busgameSave.persisted !== null, 5000);
  const answer = await page.evaluate(() => Module.busgameSave.persisted);
  check(log.some((l) => /busgame: (persistent storage|this browser cannot be asked)/.test(l)),
    `the answer is in the console (${answer})`);
  figureLines.push(`persistent storage asked at the first touch: ${answer}`);
}
const figureLines = [];

// --- the save under storage trouble, through the DevTools protocol ---
const saveState = (page) => page.evaluate(() => {
  const s = Module.busgameSave;
  return { syncs: s.syncs, failures: s.failures, reopens: s.reopens, problem: s.problem, notices: s.notices,
    settled: s.settled(), notice: s.noticeShown() };
});
async function freshPage(browser, log, name) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('console', (m) => log.push(`${name} ${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`${name} pageerror: ${e.message}`));
  await page.setViewport(phoneLandscape);
  return { context, page, client: await page.createCDPSession() };
}
// A first visit answered and past the first-run panel, its save in IndexedDB.
async function firstVisit(page, url) {
  await page.goto(url);
  if (!(await answerConsentForm(page, 'Consent'))) return false;
  if (!(await waitFor(page, 'the menu draws', () => busgameStats.firstMenuFrame !== null, 60000))) return false;
  return tap(page, 'Canvas/ProfilePanel/Start');
}
// A part chosen in the garage, as a player dresses the bus: the choice is written to the save.
async function choosePart(page, row, index, key) {
  await tap(page, 'Canvas/MainMenuPanel/GarageButton');
  await tap(page, `Canvas/PlayersPanel/Customize/${row}/${row}${index}`);
  await tap(page, 'Canvas/PlayersPanel/Back');
  return check((await readKey(page, key)) === index, `${key} ${index} is chosen in the garage`);
}
// The next load: the menu comes with no consent form and no first-run panel, and the keys hold.
async function nextLoadHas(page, what, keys) {
  await page.reload();
  if (!(await waitFor(page, `${what}: the next load reaches the menu (the consent answer kept)`,
    () => busgameStats.firstMenuFrame !== null, 60000))) return;
  await waitForUi(page, 'Canvas/MainMenuPanel/PlayButton', 30000);
  const values = {};
  for (const key of Object.keys(keys)) values[key] = await readKey(page, key);
  check(!(await find(page, 'Canvas/ProfilePanel/Start')) && Object.keys(keys).every((k) => values[k] === keys[k]),
    `${what}: the next load has the player's progress (the first run, ${JSON.stringify(values)})`);
}

async function saveUnderTrouble(url) {
  const origin = new URL(url).origin;
  const browser = await launch();
  const log = [];
  try {
    console.log('the save under a full quota from the first load');
    {
      const { context, page, client } = await freshPage(browser, log, 'quota');
      await client.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1024 });
      if (!(await firstVisit(page, url))) return;
      const shown = await waitFor(page, 'a notice says progress cannot be saved', () => Module.busgameSave.noticeShown(), 15000);
      const state = await saveState(page);
      check(state.failures >= 2 && state.syncs === 0,
        `every write-back ends failed and is tried again (${state.failures} failures, ${state.syncs} through)`);
      check(log.some((l) => /cannot write the save to IndexedDB.*QuotaExceededError/.test(l)),
        'the console says why (QuotaExceededError)');
      if (shown) {
        const notice = await page.evaluate(() => {
          const n = document.getElementById('save-notice'), r = n.getBoundingClientRect();
          return { text: n.innerText, px: parseFloat(getComputedStyle(n).fontSize), x: r.x, y: r.y, w: r.width, h: r.height };
        });
        check(/^Progress cannot be saved in this browser: the browser's storage for this site is full\.$/.test(notice.text),
          `it says why ("${notice.text}")`);
        check(notice.px >= 12 && notice.y >= 0 && notice.y + notice.h < height * 0.25 && notice.w < width * 0.35,
          `small, readable and at the top (${notice.w.toFixed(0)} x ${notice.h.toFixed(0)} CSS px, text ${notice.px} px)`);
        await shoot(page, 'save-notice.png');
      }
      const frames = (await stats(page)).frames;
      await choosePart(page, 'Roofs', 2, 'Roof');
      check((await stats(page)).frames > frames, 'the game plays on meanwhile');
      await client.send('Storage.overrideQuotaForOrigin', { origin });
      await waitFor(page, 'the quota lifted, the save reaches IndexedDB',
        () => Module.busgameSave.settled() && Module.busgameSave.syncs > 0, 15000);
      check(!(await saveState(page)).notice, 'and the notice goes');
      await nextLoadHas(page, 'after the full quota', { Roof: 2 });
      await context.close();
    }

    console.log("the site's IndexedDB cleared during play");
    {
      const { context, page, client } = await freshPage(browser, log, 'cleared');
      if (!(await firstVisit(page, url))) return;
      await waitFor(page, 'the first visit is in IndexedDB', () => Module.busgameSave.settled() && Module.busgameSave.syncs > 0, 15000);
      const before = (await saveState(page)).syncs;
      await client.send('Storage.clearDataForOrigin', { origin, storageTypes: 'indexeddb' });
      // Written again at once, whether or not the player changes anything more.
      await waitFor(page, 'the whole save is written again, on a database made anew',
        (n) => Module.busgameSave.settled() && Module.busgameSave.reopens > 0 && Module.busgameSave.syncs > n, 15000, before);
      await choosePart(page, 'Roofs', 1, 'Roof');
      await waitFor(page, 'and so is the next change', (n) => Module.busgameSave.settled() && Module.busgameSave.syncs > n + 1,
        15000, before);
      const state = await saveState(page);
      figureLines.push(`IndexedDB cleared during play: ${state.reopens} reopening(s), ${state.failures} failed write-back(s)`);
      check(state.notices === 0, 'no notice: nothing was lost');
      await nextLoadHas(page, 'after the clearing', { Roof: 1 });

      console.log("the save's database deleted from the page");
      const syncs = (await saveState(page)).syncs;
      const deleted = await page.evaluate(() => new Promise((done) => {
        const request = indexedDB.deleteDatabase('/data');
        request.onsuccess = () => done('deleted');
        request.onerror = () => done(`failed: ${request.error}`);
        request.onblocked = () => done('blocked by the game');
      }));
      check(deleted === 'deleted', `the deletion goes through (${deleted})`);
      await waitFor(page, 'the whole save is written again, on a database made anew',
        (n) => Module.busgameSave.settled() && Module.busgameSave.syncs > n, 15000, syncs);
      await choosePart(page, 'FrontBumpers', 2, 'FrontBumper');
      await waitFor(page, 'and so is the next change',
        (n) => Module.busgameSave.settled() && Module.busgameSave.syncs > n + 1, 15000, syncs);
      await nextLoadHas(page, 'after the deletion', { Roof: 1, FrontBumper: 2 });

      console.log('a write-back that IndexedDB leaves unanswered');
      // Another connection of the page keeps a writing transaction of the save's store going, so the
      // game's waits behind it and never ends on its own.
      await page.evaluate(() => new Promise((held) => {
        const request = indexedDB.open('/data');
        request.onsuccess = () => {
          const tx = request.result.transaction(['FILE_DATA'], 'readwrite');
          const store = tx.objectStore('FILE_DATA');
          const spin = () => { store.get('/none').onsuccess = () => { if (!window.busgameTestRelease) spin(); }; };
          spin();
          tx.oncomplete = () => request.result.close();
          held();
        };
      }));
      const through = (await saveState(page)).syncs;
      await choosePart(page, 'BackBumpers', 1, 'BackBumper');
      if (await waitFor(page, 'a notice says progress cannot be saved', () => Module.busgameSave.noticeShown(), 25000)) {
        const text = await page.evaluate(() => document.getElementById('save-notice').innerText);
        check(/storage does not answer/.test(text), `it says why ("${text}")`);
      }
      const stuck = await saveState(page);
      check(stuck.failures >= 2 && stuck.syncs === through,
        `each write-back ends after its time-out and is tried again (${stuck.failures} failures)`);
      await page.evaluate(() => { window.busgameTestRelease = true; });
      await waitFor(page, 'let go, the save reaches IndexedDB', (n) => Module.busgameSave.settled() && Module.busgameSave.syncs > n,
        15000, through);
      check(!(await saveState(page)).notice, 'and the notice goes');
      await nextLoadHas(page, 'after the unanswered write-backs', { Roof: 1, FrontBumper: 2, BackBumper: 1 });
      await context.close();
    }
  } finally {
    writeFileSync(join(shots, 'console-save-trouble.log'), log.join('\n') + '\n');
    await browser.close();
  }
}

// The driver walks to the bus's door with the joystick, as a player steers by what the screen shows: a
// short push right and one forward tell which way the stick walks him, then he is steered toward the
// boarding zone until the door button shows. Where the door button is then; null if it never showed.
async function walkToTheDoor(page, client) {
  const stick = await waitForUi(page, 'joystick');
  const where = async (path) => {
    const text = await page.evaluate((n) => Module.ccall('busgame_web_find', 'string', ['string'], [n]), `at:${path}`);
    const [x, , z] = text.split(' ').map(Number);
    return { x, z };
  };
  const push = async (sx, sy) => {
    const r = stick.w / 2 * 0.9;
    await client.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: [{ x: stick.cx + sx * r, y: stick.cy - sy * r, id: 1 }] });
  };
  let door = null;
  if (!stick) return door;
  await fingers(client, [{ cx: stick.cx, cy: stick.cy }]);
  const probe = async (sx, sy) => {
    const before = await where('ThirdPerson');
    await push(sx, sy);
    await sleep(500);
    await push(0, 0);
    await sleep(300);
    const after = await where('ThirdPerson');
    return { x: after.x - before.x, z: after.z - before.z };
  };
  const right = await probe(1, 0), ahead = await probe(0, 1);
  const det = right.x * ahead.z - ahead.x * right.z;
  for (let step = 0; step < 150 && !door && Math.abs(det) > 1e-4; step++) {
    const me = await where('ThirdPerson'), goal = await where('Bus/BoardingZone');
    const dx = goal.x - me.x, dz = goal.z - me.z;
    // The stick (sx, sy) that walks him along (dx, dz).
    let sx = (dx * ahead.z - ahead.x * dz) / det, sy = (right.x * dz - dx * right.z) / det;
    const l = Math.hypot(sx, sy) || 1;
    sx /= l;
    sy /= l;
    await push(sx, sy);
    await sleep(100);
    door = await find(page, 'Canvas/HUD/Door');
  }
  await push(0, 0);
  await fingers(client, []);
  return door;
}

async function play(url) {
  const browser = await launch();
  const context = await browser.createBrowserContext();
  const log = [];
  const page = await openPage(context, url, log);
  try {
    console.log('fresh install: the consent form, then the menu');
    await answerConsentForm(page, 'Consent');
    if (!(await waitFor(page, 'the menu draws', () => busgameStats.firstMenuFrame !== null, 60000))) return;
    const gl = await page.evaluate(() => {
      const c = document.createElement('canvas').getContext('webgl2');
      return c ? c.getParameter(c.VERSION) : 'none';
    });
    check(/WebGL 2\.0/.test(gl), `the browser draws with WebGL 2 (${gl})`);
    check(await page.evaluate(() => self.crossOriginIsolated), 'the page is cross-origin isolated (the threads need it)');
    const look = await page.evaluate(() => {
      const c = Module.canvas, r = c.getBoundingClientRect();
      return { touchAction: getComputedStyle(c).touchAction, full: r.width === innerWidth && r.height === innerHeight,
        loading: getComputedStyle(document.getElementById('loading')).display,
        bar: document.getElementById('fill').style.width };
    });
    check(look.full && look.touchAction === 'none', `the canvas fills the page and takes the touches (touch-action ${look.touchAction})`);
    check(look.loading === 'none' && look.bar === '100%', `the loading bar ran full and went with the first frame (${look.bar})`);
    if (!(await waitForUi(page, 'Canvas/ProfilePanel/Start', 30000))) return;
    await sleep(500);
    const menu = await shoot(page, 'menu.png');
    check(colours(menu) > 200, `the menu is a picture, not a blank (${colours(menu)} colours)`);
    check(share(menu, { x: 0, y: 0, w: width, h: height * 0.11 }, light) > 0.3, 'the test banners are across the top');
    check(share(menu, whole, yellow) > 0.002, 'the yellow title and coin are drawn');
    check((await readKey(page, 'GamePlayFirstTime')) === 1, 'the first run is written');

    await checkLayout(page, 'the first-run panel', ['Canvas/ProfilePanel/Start']);
    await tap(page, 'Canvas/ProfilePanel/Start');
    check(!(await find(page, 'Canvas/ProfilePanel/Start')), 'the first-run panel closes at a tap');
    await checkLayout(page, 'the menu', ['Canvas/MainMenuPanel/PlayButton']);
    await persistentStorage(page, log);
    await privacyLink(browser, page, log);

    console.log('the garage: a bus unlocked by the rewarded offer');
    await tap(page, 'Canvas/MainMenuPanel/GarageButton');
    await checkLayout(page, 'the garage', ['Canvas/PlayersPanel/NextArrow']);
    await checkGaragePictures(page);
    for (let i = 0; i < 3; i++) await tap(page, 'Canvas/PlayersPanel/NextArrow');
    await tap(page, 'Canvas/PlayersPanel/RewardButton');
    check((await readKey(page, 'Bus3Owned')) === 1, 'bus 3 is unlocked');
    // The ad comes after its loading panel; watched for its 5 seconds, it is closed with its X.
    if (await waitForUi(page, 'ad-close', 20000)) {
      const ad = await shoot(page, 'rewarded-ad.png');
      check(share(ad, whole, light) > 0.2, 'the rewarded ad is over the garage');
      await sleep(5500);
      await tap(page, 'ad-close');
      check(!(await find(page, 'ad-close')), 'the ad closes at a tap on its X');
    }
    await tap(page, 'Canvas/PlayersPanel/Back');

    console.log('to city level 0');
    await tap(page, 'Canvas/MainMenuPanel/PlayButton');
    await tap(page, 'Canvas/ModePanel/City');
    await tap(page, 'Canvas/LevelsPanel/Level0');
    check((await readKey(page, 'OffRoadMode')) === 0, 'the level chosen is written');
    if (!(await waitFor(page, 'the level loads', () => busgameStats.scene === 'HolderBus', 60000))) return;
    const skip = await waitForUi(page, 'Canvas/Intro/Intro0/Skip', 20000);
    if (skip) await page.touchscreen.tap(skip.cx, skip.cy);
    await tap(page, 'Canvas/Instructions/Instruction0/Okay');
    await sleep(500);
    await checkLayout(page, 'the level, on foot', ['joystick', 'Canvas/HUD/Pause']);
    const onFoot = await shoot(page, 'level-on-foot.png');
    check(colours(onFoot) > 200, `the level is a picture (${colours(onFoot)} colours)`);

    const client = await page.createCDPSession();
    const where = async (path) => {
      const text = await page.evaluate((n) => Module.ccall('busgame_web_find', 'string', ['string'], [n]), `at:${path}`);
      const [x, , z] = text.split(' ').map(Number);
      return { x, z };
    };
    const door = await walkToTheDoor(page, client);
    await shoot(page, 'level-walked.png');
    if (check(door !== null, 'the driver walks to the bus by the joystick, and the door button shows')) {
      await tap(page, 'Canvas/HUD/Door');
    }
    const gas = await waitForUi(page, 'gas', 15000);
    const left = await find(page, 'left');
    if (gas && left) {
      await checkLayout(page, 'the level, aboard', ['gas', 'brake', 'left', 'right', 'Canvas/HUD/Pause']);
      // Before the drive, while the bus has barely moved off: what a turn of the phone leaves behind
      // is small enough for the drive below to start as it would.
      await heldUpright(page, client);
      const standing = await shoot(page, 'level-aboard.png');
      const from = await where('Bus');
      // The arrow held only a moment, and the bus on with the gas alone, so that it stays on the road
      // between the town's houses for the drive below.
      await fingers(client, [gas]);
      await fingers(client, [gas, left]);
      await sleep(700);
      const driving = await shoot(page, 'level-driving.png');
      await fingers(client, []);
      await fingers(client, [gas]);
      await sleep(2000);
      const to = await where('Bus');
      await fingers(client, []);
      // A held control is drawn lit (blue); both fingers are on theirs at once.
      const lit = (r, g, b) => b > 200 && b > r + 80;
      check(share(standing, left, lit) < 0.1 && share(driving, left, lit) > 0.3, 'the left arrow lights while its finger holds it');
      const metres = Math.hypot(to.x - from.x, to.z - from.z);
      check(metres > 2, `the bus drives off with gas and steering held together (${metres.toFixed(1)} m in 3 s)`);
      const driven = (await stats(page)).intervals.slice(-120);
      console.log(`  (the level's frame interval while driving, median of ${driven.length}: ${median(driven).toFixed(1)} ms)`);
      const moved = difference(standing, driving);
      check(moved > 8, `the world moves past the bus (picture difference ${moved.toFixed(1)})`);

      // On to the drop-off as a player steers by what the screen shows: the gas held, and the arrow
      // toward the road's middle a few lengths of the bus ahead (as a driver keeps to the road round
      // a town's corners; the guide's chevron, further on, would cut through the houses there); the
      // gas let go, or the brake put down, while that point lies far to one side, as a player slows
      // for a bend. The pick-up and the drop-off hold the bus still (its controls go)
      // on the way. The fingers are lifted and put down again whenever the controls change: a finger
      // keeps the control it went down on.
      const pose = async (path) => {
        const text = await page.evaluate((n) => Module.ccall('busgame_web_find', 'string', ['string'], [n]), `at:${path}`);
        if (!text) return null;
        const [x, , z, heading] = text.split(' ').map(Number);
        return { x, z, heading };
      };
      const roadAhead = async (metres) => {
        const text = await page.evaluate((n) => Module.ccall('busgame_web_find', 'string', ['string'], [n]), `road:${metres}`);
        if (!text) return null;
        const [x, , z] = text.split(' ').map(Number);
        return { x, z };
      };
      let last = await pose('Bus'), lastTime = Date.now(), done = null, holding = 'none';
      let stuckSince = null;
      const until = Date.now() + 180000;
      while (!done && Date.now() < until) {
        const pedal = await find(page, 'gas');
        const at = await pose('Bus'), mark = await roadAhead(14);
        if (!pedal || !at) {
          if (holding !== 'none') await fingers(client, []);
          holding = 'none';
          await sleep(250);
        } else {
          const now = Date.now();
          const speed = last ? Math.hypot(at.x - last.x, at.z - last.z) / Math.max((now - lastTime) / 1000, 0.05) : 0;
          last = at;
          lastTime = now;
          // How far that point lies off the bus's heading, in degrees, right positive (the bus's
          // right is +x when it heads along +z).
          let off = 0;
          if (mark) {
            const h = at.heading * Math.PI / 180;
            const dx = mark.x - at.x, dz = mark.z - at.z;
            off = Math.atan2(dx * Math.cos(h) - dz * Math.sin(h), dx * Math.sin(h) + dz * Math.cos(h)) * 180 / Math.PI;
          }
          const side = off > 4 ? 'right' : off < -4 ? 'left' : 'gas';
          const foot = Math.abs(off) > 40 && speed > 5 ? 'brake' : Math.abs(off) > 20 && speed > 4 ? 'coast' : 'gas';
          const pull = `${side} ${foot}`;
          // Held against a wall, a post or a tree with the gas down, a player backs off with the
          // other arrow, which swings the bus's nose toward the road, and goes on.
          stuckSince = foot === 'gas' && speed < 0.3 ? stuckSince ?? now : null;
          if (stuckSince !== null && now - stuckSince > 1500) {
            const back = await find(page, side === 'right' ? 'left' : 'right');
            await fingers(client, []);
            await fingers(client, [await find(page, 'brake'), ...(side !== 'gas' && back ? [back] : [])].filter(Boolean));
            await sleep(1800);
            await fingers(client, []);
            holding = 'none';
            stuckSince = null;
            last = await pose('Bus');
            lastTime = Date.now();
          } else if (pull !== holding) {
            const arrow = side !== 'gas' && (await find(page, side));
            const pedals = foot === 'gas' ? [pedal] : foot === 'brake' ? [await find(page, 'brake')] : [];
            if (holding !== 'none') await fingers(client, []);
            await fingers(client, [...pedals.filter(Boolean), ...(arrow ? [arrow] : [])]);
            holding = pull;
          }
          await sleep(100);
        }
        done = await find(page, 'Canvas/CompletePanel/Next');
        if (process.env.WEB_TEST_TRACE) console.log(`  trace ${JSON.stringify(last)} ${holding}`);
      }
      if (holding !== 'none') await fingers(client, []);
      await shoot(page, 'level-end.png');
      check(done !== null, 'the level is driven to its drop-off: the completion panel shows');
      if (done && (await untilShown(page, 'Canvas/CompletePanel/Next', 30000))) {
        await checkLayout(page, 'the completion', ['Canvas/CompletePanel/Next']);
      }
      if (done) await checkCompletion(page);
      check((await readKey(page, 'UserMoney')) === 1250, 'the completion pays its 1250 coins');
    } else {
      check(false, 'the driving controls show once aboard');
    }

    console.log('the save after a reload');
    await waitFor(page, 'the save reaches IndexedDB', () => Module.busgameSave.settled() && Module.busgameSave.syncs > 0, 10000);
    await page.reload();
    if (!(await waitFor(page, 'the menu draws again', () => busgameStats.firstMenuFrame !== null, 60000))) return;
    await waitForUi(page, 'Canvas/MainMenuPanel/PlayButton', 30000);
    check((await readKey(page, 'Bus3Owned')) === 1, 'the unlocked bus is kept');
    check((await readKey(page, 'UserMoney')) === 1250, 'the coins earned are kept');
    check((await readKey(page, 'OffRoadMode')) === 0 && (await readKey(page, 'GamePlayFirstTime')) === 1,
      'the level choice and the first run are kept');
    check(!(await find(page, 'Canvas/ProfilePanel/Start')), 'the first-run panel shows no more');
    await checkSettings(page);
    check(!(await find(page, 'form')), 'no consent form on a later start: the answer is kept');

    console.log('the page hidden and shown again: the app going away and back');
    // As a phone's browser does when the player switches apps: the page's visibility changes.
    const visible = (shown) => page.evaluate((on) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => !on });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (on ? 'visible' : 'hidden') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, shown);
    check(!(await find(page, 'ad-close')), 'no full-screen ad before');
    await visible(false);
    await sleep(500);
    await visible(true);
    if (await waitForUi(page, 'ad-close', 10000)) {
      const appOpen = await shoot(page, 'app-open-ad.png');
      check(share(appOpen, { x: width * 0.25, y: height * 0.3, w: width * 0.5, h: height * 0.4 }, light) > 0.6,
        'the app-open ad covers the screen on the return');
      await tap(page, 'ad-close');
      check(!(await find(page, 'ad-close')), 'and closes at its X');
    }

    console.log('a second tab on the same save');
    const secondLog = [];
    const second = await openPage(context, url, secondLog);
    await waitFor(second, 'the second tab says the game is open elsewhere',
      () => typeof busgameStats !== 'undefined' && busgameStats.stopped !== null, 30000);
    const said = await second.evaluate(() => busgameStats.stopped);
    check(/another tab/.test(said || ''), `the second tab says so ("${said}")`);
    // What the page shows a while later, as the player reads it: the loader's last words come after main.
    await sleep(2000);
    const shown = await second.evaluate(() => document.getElementById('loading').checkVisibility() ? document.body.innerText.trim() : '');
    check(/already open in another tab/.test(shown) && !/Starting/.test(shown), `and it stays on the page ("${shown}")`);
    check((await second.evaluate(() => busgameStats.frames)) === 0, 'the second tab runs no frame');
    await shoot(second, 'second-tab.png');
    await second.close();
    await page.bringToFront();
    const framesBefore = (await stats(page)).frames;
    await sleep(1000);
    check((await stats(page)).frames > framesBefore, 'the first tab plays on');
  } finally {
    if (phoneSizes.length) console.log(`  (a phone's sizes, per screen:\n    ${phoneSizes.join('\n    ')})`);
    writeFileSync(join(shots, 'console.log'), log.join('\n') + '\n');
    await browser.close();
  }
}

// --- the keys, a controller and no network ---
// A fresh install gone through with the keys alone (the focus moved by the arrows and Tab, Enter
// pressing it), then with a controller in the browser's standard layout (the page reads it through the
// Gamepad API; the test holds its buttons and sticks): the d-pad and A into the first level, past its
// intro and instruction, the left stick walking the driver while the on-screen joystick gives way. Then
// the page's own server is stopped and the browser put offline, and the page reloaded: the service
// worker's cache must bring the menu and a level, still cross-origin isolated.
async function otherWays() {
  const own = await serve(pageFolder, 0);
  const url = `http://127.0.0.1:${own.address().port}/`;
  const browser = await launch();
  const log = [];
  try {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      const pad = { id: 'test controller', index: 0, connected: true, mapping: 'standard', timestamp: 0,
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })), axes: [0, 0, 0, 0] };
      window.testPad = { plugged: false, pad };
      navigator.getGamepads = () => [window.testPad.plugged ? pad : null];
    });
    await page.setViewport(phoneLandscape);
    page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
    await page.goto(url);
    console.log('the keys alone through the menu');
    await answerConsentForm(page, 'Consent');
    if (!(await waitFor(page, 'the menu draws', () => busgameStats.firstMenuFrame !== null, 60000))) return;
    if (!(await waitForUi(page, 'Canvas/ProfilePanel/Start', 30000))) return;
    await sleep(500);
    const focus = () => page.evaluate(() => Module.ccall('busgame_web_focus', 'string', [], []));
    const key = async (name) => { await page.keyboard.press(name); await sleep(400); };
    await key('Enter');
    check(!(await find(page, 'Canvas/ProfilePanel/Start')), 'Enter presses the first-run panel\'s Start (its focus)');
    check((await focus()) === 'Canvas/MainMenuPanel/PlayButton', `the menu's focus starts at Play (${await focus()})`);
    await key('ArrowDown');
    check((await focus()) === 'Canvas/MainMenuPanel/GarageButton', `the down arrow moves it to the garage (${await focus()})`);
    await key('Tab');
    check((await focus()) === 'Canvas/MainMenuPanel/SettingsButton', `Tab to the settings (${await focus()})`);
    await page.keyboard.down('Shift');
    await key('Tab');
    await page.keyboard.up('Shift');
    check((await focus()) === 'Canvas/MainMenuPanel/GarageButton', `Shift+Tab back to the garage (${await focus()})`);
    await sleep(300);
    await shoot(page, 'menu-focus.png');

    // A phone that tells how it is held: the settings offer the tilt, and it is chosen.
    check(!(await find(page, 'Canvas/SettingsPanel/Tilt')), 'no tilt choice before the phone reports its tilt');
    const client = await page.createCDPSession();
    const holdPhone = (roll) => client.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: roll, gamma: -90 });
    await holdPhone(0);
    await tap(page, 'Canvas/MainMenuPanel/SettingsButton');
    if (await waitForUi(page, 'Canvas/SettingsPanel/Tilt', 5000)) {
      check(true, 'the settings offer the tilt on a phone that reports it');
      await tap(page, 'Canvas/SettingsPanel/Tilt');
      await sleep(300);
      await shoot(page, 'settings-tilt.png');
    }
    await tap(page, 'Canvas/SettingsPanel/Back');

    console.log('a controller into the first level');
    const pad = async (button, hold = 250) => {
      await page.evaluate((b) => { const p = window.testPad.pad; p.buttons[b] = { pressed: true, touched: true, value: 1 }; p.timestamp++; }, button);
      await sleep(hold);
      await page.evaluate((b) => { const p = window.testPad.pad; p.buttons[b] = { pressed: false, touched: false, value: 0 }; p.timestamp++; }, button);
      await sleep(400);
    };
    const stickTo = (x, y) => page.evaluate((ax, ay) => { const p = window.testPad.pad; p.axes[0] = ax; p.axes[1] = ay; p.timestamp++; }, x, y);
    const trigger = (b, v) => page.evaluate((i, value) => { const p = window.testPad.pad; p.buttons[i] = { pressed: value > 0.5, touched: value > 0, value }; p.timestamp++; }, b, v);
    await page.evaluate(() => { window.testPad.plugged = true; });
    await sleep(300);
    await pad(12);  // the d-pad up: the focus shows at the menu's main action
    check((await focus()) === 'Canvas/MainMenuPanel/PlayButton', `the controller's first press shows the focus at Play (${await focus()})`);
    await pad(13);  // down
    check((await focus()) === 'Canvas/MainMenuPanel/GarageButton', `the d-pad moves it down (${await focus()})`);
    await pad(12);
    await pad(0);  // A
    check((await focus()) === 'Canvas/ModePanel/City', `A presses Play: the modes, at City (${await focus()})`);
    await pad(0);
    check((await focus()) === 'Canvas/LevelsPanel/Level0', `A again: the levels, at the first (${await focus()})`);
    await pad(0);
    if (!(await waitFor(page, 'the level loads', () => busgameStats.scene === 'HolderBus', 60000))) return;
    if (await waitForUi(page, 'Canvas/Intro/Intro0/Skip', 20000)) await pad(0);
    if (await waitForUi(page, 'Canvas/Instructions/Instruction0/Okay', 20000)) {
      await sleep(300);
      await pad(0);
    }
    check(!(await find(page, 'Canvas/Instructions/Instruction0/Okay')), 'A passes the intro and the instruction');
    const where = async (path) => {
      const text = await page.evaluate((n) => Module.ccall('busgame_web_find', 'string', ['string'], [n]), `at:${path}`);
      const [x, , z] = text.split(' ').map(Number);
      return { x, z };
    };
    const driving = async () => {
      const [wheel, horizontal, vertical] = (await page.evaluate(() => Module.ccall('busgame_web_find', 'string', ['string'], ['driving']))).split(' ').map(Number);
      return { wheel, horizontal, vertical };
    };
    if (await waitForUi(page, 'joystick', 10000)) {
      // Which way the stick walks him, then toward the bus's door, as with the on-screen joystick.
      const probe = async (sx, sy) => {
        const before = await where('ThirdPerson');
        await stickTo(sx, sy);
        await sleep(600);
        await stickTo(0, 0);
        await sleep(300);
        const after = await where('ThirdPerson');
        return { x: after.x - before.x, z: after.z - before.z };
      };
      const right = await probe(1, 0);
      check(!(await find(page, 'joystick')), 'the on-screen joystick gives way to the controller');
      const ahead = await probe(0, -1);
      check(Math.hypot(ahead.x, ahead.z) > 0.5, `the left stick walks the driver (${Math.hypot(ahead.x, ahead.z).toFixed(1)} m)`);
      const det = right.x * ahead.z - ahead.x * right.z;
      let door = null;
      for (let step = 0; step < 150 && !door && Math.abs(det) > 1e-4; step++) {
        const me = await where('ThirdPerson'), goal = await where('Bus/BoardingZone');
        const dx = goal.x - me.x, dz = goal.z - me.z;
        let sx = (dx * ahead.z - ahead.x * dz) / det, sy = (right.x * dz - dx * right.z) / det;
        const l = Math.hypot(sx, sy) || 1;
        await stickTo(sx / l, -sy / l);
        await sleep(100);
        door = await find(page, 'Canvas/HUD/Door');
      }
      await stickTo(0, 0);
      if (check(door !== null, 'the controller walks the driver to the door')) {
        await pad(0);  // A: the Door
        await sleep(1000);
        // Aboard with the tilt chosen: the phone's roll turns the wheel, the right trigger drives.
        await holdPhone(0);
        await sleep(500);
        await holdPhone(18);
        await sleep(500);
        const turned = await driving();
        check(turned.wheel > 0.4 && turned.wheel < 0.7, `turning the phone 18 degrees turns the wheel past half (${turned.wheel.toFixed(2)})`);
        await holdPhone(-40);
        await sleep(500);
        check((await driving()).wheel <= -0.99, 'and 40 degrees the other way is a full lock');
        await holdPhone(0);
        const from = await where('Bus');
        await trigger(7, 1);
        await sleep(3000);
        const rolled = metresApart({ ...from, y: 0 }, { ...(await where('Bus')), y: 0 });
        await trigger(7, 0);
        check(rolled > 2, `the right trigger drives the bus (${rolled.toFixed(1)} m in 3 s)`);
        await shoot(page, 'level-controller.png');
        await page.touchscreen.tap(width / 2, height * 0.4);
        await sleep(400);
        check(!!(await find(page, 'wheel')), 'a touch brings the on-screen wheel back');
      }
    }

    console.log('no network: the page from its cache');
    const controlled = await page.evaluate(() => navigator.serviceWorker.ready.then(() => new Promise((done) => {
      if (navigator.serviceWorker.controller) done(true);
      navigator.serviceWorker.addEventListener('controllerchange', () => done(true));
      setTimeout(() => done(!!navigator.serviceWorker.controller), 10000);
    })));
    check(controlled, 'the service worker keeps the page');
    own.close();
    own.closeAllConnections();
    await client.send('Network.enable');
    await client.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.reload();
    if (!(await waitFor(page, 'the menu draws offline', () => busgameStats.firstMenuFrame !== null, 60000))) return;
    check(await page.evaluate(() => self.crossOriginIsolated), 'offline, the page is still cross-origin isolated');
    await tap(page, 'Canvas/MainMenuPanel/PlayButton');
    await tap(page, 'Canvas/ModePanel/City');
    await tap(page, 'Canvas/LevelsPanel/Level0');
    await waitFor(page, 'a level loads offline', () => busgameStats.scene === 'HolderBus', 60000);
    await sleep(1500);
    await shoot(page, 'offline-level.png');
  } finally {
    writeFileSync(join(shots, 'console-other-ways.log'), log.join('\n') + '\n');
    await browser.close();
    own.close();
  }
}

// The page's figures, each over RUNS loads in fresh profiles (medians):
// - what a first visit downloads (compressed, as the browser counts it), by file;
// - a fresh install's time from the page's request to its first frame and to its first menu frame (the
//   consent form up over the boot scene, which the splash leaves after its time);
// - a returning player's (consent answered, the save kept, but the browser's and the service worker's
//   caches emptied, so everything comes over the wire again): the same two times and what came;
// - the menu's frame interval and the frame's own work (the frame callback's, events included, as the
//   game reports it: everything but the GPU's drawing);
// and once: the busiest level (the city's third, with the long bridge) driven, beside 2,000 lit
// instanced cubes (web/cubes.html) drawn on a canvas of the game's size in the same browser: their
// frame intervals and the ratio.
async function figures(url, runs) {
  const fresh = { first: [], menu: [], bytes: [] }, back = { first: [], menu: [], bytes: [] };
  const intervals = [], works = [], files = {};
  let level = null;
  for (let i = 0; i < runs; i++) {
    const browser = await launch();
    try {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const client = await page.createCDPSession();
      await client.send('Network.enable');
      let bytes = 0;
      const names = {};
      client.on('Network.requestWillBeSent', (e) => { names[e.requestId] = new URL(e.request.url).pathname.slice(1) || 'index.html'; });
      client.on('Network.loadingFinished', (e) => {
        bytes += e.encodedDataLength;
        if (i === 0 && fresh.bytes.length === 0) files[names[e.requestId]] = (files[names[e.requestId]] || 0) + e.encodedDataLength;
      });
      await page.setViewport(phoneLandscape);
      await page.goto(url);
      await page.waitForFunction(() => busgameStats.firstMenuFrame !== null, { timeout: 60000, polling: 50 });
      let s = await stats(page);
      fresh.first.push(s.firstFrame);
      fresh.menu.push(s.firstMenuFrame);
      await sleep(1000);
      fresh.bytes.push(bytes);

      // The player answers the form and comes back another day, to a browser that kept the save only.
      const syncs = await page.evaluate(() => Module.busgameSave.syncs);
      await answerConsentForm(page, 'Consent', 10000);
      if (i === 0) {
        // The busiest level open, for the drive below.
        await page.evaluate(() => Module.ccall('busgame_web_write_progress', null, ['string', 'number'], ['UnlockOffRoadMode', 2]));
      }
      // Written back after the frames that wrote them.
      await sleep(500);
      await page.waitForFunction((n) => Module.busgameSave.settled() && Module.busgameSave.syncs > n,
        { timeout: 10000, polling: 100 }, syncs);
      await client.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'service_workers,cache_storage' });
      await client.send('Network.clearBrowserCache');
      bytes = 0;
      await page.reload();
      await page.waitForFunction(() => busgameStats.firstMenuFrame !== null, { timeout: 60000, polling: 50 });
      s = await stats(page);
      back.first.push(s.firstFrame);
      back.menu.push(s.firstMenuFrame);
      back.bytes.push(bytes);
      await sleep(4000);
      s = await stats(page);
      // The menu's frames after its first second (after its first half on a machine too busy for 60).
      const settled = Math.min(60, s.intervals.length >> 1);
      intervals.push(median(s.intervals.slice(settled)));
      works.push(median(s.work.slice(settled)));
      if (i === 0) level = await busiestLevel(browser, page, client);
    } finally {
      await browser.close();
    }
  }
  const ms = (v) => `${v.toFixed(0)} ms`;
  const mb = (v) => `${(v / 1e6).toFixed(3)} MB`;
  console.log(`figures over ${runs} loads (median):\n` +
    `  download ${mb(median(fresh.bytes))} gzipped (${Object.entries(files).sort((a, b) => b[1] - a[1])
      .map(([f, b]) => `${f} ${(b / 1e3).toFixed(1)} KB`).join(', ')})\n` +
    `  fresh install: page request to first frame ${ms(median(fresh.first))}, to first menu frame ${ms(median(fresh.menu))} ` +
    '(the consent form up, the splash waited out)\n' +
    `  returning player, caches emptied: to first frame ${ms(median(back.first))}, to first menu frame ` +
    `${ms(median(back.menu))} (${mb(median(back.bytes))} came)\n` +
    `  menu: frame interval ${median(intervals).toFixed(1)} ms, frame work ${median(works).toFixed(2)} ms`);
  if (level) {
    console.log(`  busiest level (city 2) driven: frame interval ${level.interval.toFixed(1)} ms (p95 ${level.p95.toFixed(1)}, ` +
      `worst ${level.worst.toFixed(1)}), frame work ${level.work.toFixed(2)} ms, frame to its last pixel ` +
      `${level.drawn.toFixed(1)} ms; 2,000 cubes: frame interval ${level.cubes.toFixed(1)} ms, frame to its last pixel ` +
      `${level.cubesDrawn.toFixed(1)} ms; ratio ${(level.drawn / level.cubesDrawn).toFixed(2)} to the last pixel, ` +
      `${(level.interval / level.cubes).toFixed(2)} by the intervals`);
  } else {
    console.log('  busiest level: not measured (it did not load or the bus was not boarded)');
  }
}

// The city's third level from the menu, the bus boarded and driven with the gas held, its frames timed;
// then the game's page closed and the cubes drawn in the same browser. Null when the drive never began.
async function busiestLevel(browser, page, client) {
  // A first run's panel, where the reload still shows it.
  if (await maybeUi(page, 'Canvas/ProfilePanel/Start', 2000)) await tap(page, 'Canvas/ProfilePanel/Start');
  await tap(page, 'Canvas/MainMenuPanel/PlayButton');
  await tap(page, 'Canvas/ModePanel/City');
  await tap(page, 'Canvas/LevelsPanel/Level2');
  if (!(await waitFor(page, 'the busiest level loads', () => busgameStats.scene === 'HolderBus', 60000))) return null;
  const skip = await waitForUi(page, 'Canvas/Intro/Intro2/Skip', 20000);
  if (skip) await page.touchscreen.tap(skip.cx, skip.cy);
  await tap(page, 'Canvas/Instructions/Instruction2/Okay');
  if (!(await walkToTheDoor(page, client))) return null;
  await tap(page, 'Canvas/HUD/Door');
  const gas = await waitForUi(page, 'gas', 15000);
  if (!gas) return null;
  await fingers(client, [gas]);
  await sleep(2000);
  const before = (await stats(page)).frames;
  await sleep(6000);
  // Then each frame waited for to its last pixel, as the cubes' are.
  await page.evaluate(() => { busgameStats.finished = true; busgameStats.drawn = []; });
  await sleep(4000);
  const s = await stats(page);
  await fingers(client, []);
  const n = Math.min(s.frames - before, s.intervals.length);
  const driven = s.intervals.slice(-n), work = s.work.slice(-n);
  const sorted = [...driven].sort((a, b) => a - b);
  await shoot(page, 'figures-level.png');
  await page.close();

  const cubes = await browser.newPage();
  await cubes.setViewport(phoneLandscape);
  await cubes.setContent(readFileSync(new URL('./cubes.html', import.meta.url), 'utf8'));
  await sleep(10000);
  const c = await cubes.evaluate(() => cubeStats);
  await cubes.screenshot({ path: join(shots, 'figures-cubes.png') });
  if (c.error) console.log(`  the cubes page failed: ${c.error}`);
  return { interval: median(driven), p95: sorted[Math.floor(sorted.length * 0.95)] || 0, worst: sorted[sorted.length - 1] || 0,
    work: median(work), drawn: median(s.drawn), cubes: median(c.intervals.slice(c.intervals.length >> 2)),
    cubesDrawn: median(c.drawn.slice(c.drawn.length >> 2)) };
}

const server = await serve(pageFolder, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  await play(url);
  await consentFormOnAPhone(url);
  await saveUnderTrouble(url);
  await otherWays();
  if (figureRuns > 0) await figures(url, figureRuns);
  if (figureLines.length) console.log(`  (${figureLines.join('; ')})`);
} finally {
  server.close();
}
console.log(failures ? `web test: ${failures} check(s) FAILED (screenshots and console in ${shots})` : 'web test: every check passed');
process.exit(failures ? 1 : 0);
