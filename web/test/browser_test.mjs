// The demo's page in a real browser: loads it from a local server, waits for the title, plays keys and
// compares the canvas with the headless native run's pictures for the same keys, checks the screenshot
// button's PNG and its message, full screen on Alt+Enter, the compressed download's size, that an idle
// page leaves its main thread idle, the picture's size in the viewport and the keys list within reach;
// then, as a phone, plays by touch and by a gamepad; then the game's page, walking while a key is held.
// Skips (status 77) when the page is not built or the browser cannot start.
//   node --experimental-websocket browser_test.mjs --page DIR --demo EXE --data DIR [--browser EXE]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { parseArgs } from 'node:util';

import { decodePng } from './png.mjs';
import { startBrowser } from './devtools.mjs';
import { serve } from '../serve.mjs';

const kSkip = 77;
// The page's files as a static host sends them, precompressed (about 100 KB with brotli).
const kMaxDownloadBytes = 200 * 1024;
// Of the main thread's time while the demo waits for a key: a page that spins keeps it busy all the time,
// one that idles between frames takes a few per cent (more on a loaded machine).
const kMaxIdleBusyShare = 0.25;
const { values: options } = parseArgs({
  options: { page: { type: 'string' }, demo: { type: 'string' }, data: { type: 'string' }, browser: { type: 'string' } },
});

let passed = 0, failed = 0;
function check(condition, what, detail = '') {
  if (condition) ++passed; else ++failed;
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
}
function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(kSkip);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function findOnPath(name) {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    if (folder && existsSync(join(folder, name))) return join(folder, name);
  }
  return null;
}

// Where two 320 by 200 RGB pictures differ: the count and the first pixel.
function difference(expected, actual) {
  let count = 0, first = -1;
  for (let i = 0; i < expected.length; i += 3) {
    if (expected[i] !== actual[i] || expected[i + 1] !== actual[i + 1] || expected[i + 2] !== actual[i + 2]) {
      if (first < 0) first = i / 3;
      ++count;
    }
  }
  return count === 0 ? '' : `${count} pixels differ, the first at (${first % 320}, ${Math.floor(first / 320)})`;
}

// The native demo's last picture for a key sequence, headless, as RGB.
function nativePicture(keys, folder) {
  const file = join(folder, `native-${keys.replace(/[^0-9a-z]/gi, '_') || 'title'}.png`);
  execFileSync(options.demo, ['--headless', '--dir', options.data, '--keys', keys, '--screenshot', file], { stdio: 'pipe' });
  return decodePng(readFileSync(file)).rgb;
}

async function main() {
  for (const name of ['demo', 'data', 'page']) if (!options[name]) throw new Error(`--${name} is required`);
  if (!existsSync(join(options.page, 'index.html')) || !existsSync(join(options.page, 'korvath.wasm'))) {
    skip(`the page is not built in ${options.page} (make web builds it)`);
  }
  const executable = options.browser || findOnPath('chromium') || findOnPath('chromium-browser');
  if (!executable) skip('no chromium on PATH (make setup installs it)');

  const scratch = mkdtempSync(join(tmpdir(), 'korvath-web-test-'));
  const sequences = ['', '4', '46', '469', '4695'];
  const native = Object.fromEntries(sequences.map((keys) => [keys, nativePicture(keys, scratch)]));

  let session;
  try {
    session = await startBrowser(executable);
  } catch (error) {
    rmSync(scratch, { recursive: true, force: true });
    skip(`the browser cannot start here: ${error.message}`);
  }
  const server = await serve(options.page);
  const url = `http://localhost:${server.address().port}/`;
  try {
    await run(session.browser, session.page, url, native, scratch);
    await checkLayout(session.page, url);
    await playByTouchAndPad(session.page, url, scratch);
    await playGame(session.page, url);
    await checkWithoutWebAssembly(session.page, url);
  } finally {
    await session.close();
    server.close();
    rmSync(scratch, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

// What a page's script gives back.
async function evaluateIn(page, expression) {
  const reply = await page.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
  if (reply.exceptionDetails) throw new Error(`${expression}: ${reply.exceptionDetails.exception?.description}`);
  return reply.result.value;
}
async function waitIn(page, expression, what, timeoutMs = 20000) {
  for (const start = Date.now(); Date.now() - start < timeoutMs; await sleep(20)) {
    if (await evaluateIn(page, expression)) return true;
  }
  throw new Error(`gave up waiting for ${what} after ${timeoutMs} ms`);
}
// The PC's picture on the page (its 320 by 200 canvas) as RGB.
async function canvasPictureIn(page) {
  const base64 = await evaluateIn(page, `(() => {
    const rgba = korvathPage.picture.getContext('2d').getImageData(0, 0, 320, 200).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  })()`);
  return Buffer.from(base64, 'base64');
}
async function loadPage(page, url) {
  await page.send('Page.navigate', { url });
  await waitIn(page, 'window.korvathPage && korvathPage.state.titleShownAt !== null', 'the title');
}
// The middle of an element, in the viewport's pixels, scrolled into view first.
async function centreOf(page, selector) {
  return evaluateIn(page, `(() => { const element = document.querySelector(${JSON.stringify(selector)});
                                    element.scrollIntoView({ block: 'center' });
                                    const r = element.getBoundingClientRect();
                                    return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
}
async function click(page, selector) {
  const at = await centreOf(page, selector);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', { type, x: at.x, y: at.y, button: 'left', clickCount: 1 });
  }
}

async function run(browser, page, url, native, scratch) {
  const errors = [];
  let downloaded = 0, requestsOpen = 0;
  const encodings = new Set();
  page.on('Runtime.exceptionThrown', (event) => errors.push(event.exceptionDetails.exception?.description || event.exceptionDetails.text));
  page.on('Runtime.consoleAPICalled', (event) => {
    if (event.type === 'error') errors.push(event.args.map((arg) => arg.value).join(' '));
  });
  page.on('Network.requestWillBeSent', () => ++requestsOpen);
  page.on('Network.responseReceived', (event) => {
    const encoding = Object.entries(event.response.headers).find(([name]) => name.toLowerCase() === 'content-encoding');
    encodings.add(`${event.response.url.split('/').pop() || 'index.html'}: ${encoding ? encoding[1] : 'none'}`);
  });
  page.on('Network.loadingFinished', (event) => { downloaded += event.encodedDataLength; --requestsOpen; });
  page.on('Network.loadingFailed', (event) => { errors.push(`load failed: ${event.errorText}`); --requestsOpen; });
  for (const domain of ['Page', 'Runtime', 'Network', 'Performance']) await page.send(`${domain}.enable`);

  const evaluate = (expression) => evaluateIn(page, expression);
  const waitFor = (expression, what, timeoutMs) => waitIn(page, expression, what, timeoutMs);
  const canvasPicture = () => canvasPictureIn(page);
  const press = async (key, { code, keyCode, modifiers = 0, text = key } = {}) => {
    const event = { key, code, windowsVirtualKeyCode: keyCode, modifiers };
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...event, text, unmodifiedText: text });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  };
  // A move key: typed, taken by the program, played, and the program waiting for the next key.
  const playMove = async (digit) => {
    const taken = await evaluate('korvathPage.state.keysTaken');
    await press(digit, { code: `Digit${digit}`, keyCode: digit.charCodeAt(0) });
    await waitFor(`korvathPage.state.keysTaken > ${taken} && korvathPage.state.waiting`, `the move of key ${digit}`);
  };

  await page.send('Page.navigate', { url });
  await waitFor('window.korvathPage && korvathPage.state.titleShownAt !== null', 'the title');
  const titleMs = await evaluate('korvathPage.state.titleShownAt');
  await waitFor('true', 'nothing', 100);
  while (requestsOpen > 0) await sleep(20);
  console.log(`the page downloaded ${downloaded} bytes; the title was on screen ${titleMs.toFixed(0)} ms after loading began`);
  check(downloaded > 0 && downloaded < kMaxDownloadBytes, 'the page downloads less than 200 KB, compressed', `${downloaded} bytes`);
  const served = [...encodings].filter((entry) => /korvath\.(wasm|data|js): /.test(entry));
  check(served.length === 3 && served.every((entry) => entry.endsWith(': br')),
        'the program, its data and its script come precompressed with brotli', served.join(', '));
  check(difference(native[''], await canvasPicture()) === '', 'the title equals the native run\'s', difference(native[''], await canvasPicture()));
  check(await evaluate('!korvathPage.state.touch && document.getElementById("touch-moves").hidden'),
        'a screen without touch shows no touch controls');

  // 4 at the left edge is refused with a beep, which sounds: the key let the page make sound.
  await playMove('4');
  check(difference(native['4'], await canvasPicture()) === '', 'after 4 the canvas equals the native run\'s picture');
  const { beeps, sounding } = await evaluate('korvathPage.state');
  check(beeps === 1 && sounding === 1, '4 at the left edge beeps through Web Audio', `${beeps} beeps, ${sounding} sounded`);
  let keys = '4';
  for (const digit of ['6', '9', '5']) {
    await playMove(digit);
    keys += digit;
    const picture = await canvasPicture();
    check(difference(native[keys], picture) === '', `after ${keys.split('').join(', ')} the canvas equals the native run's picture`,
          difference(native[keys], picture));
  }

  // The screenshot button saves the PC picture as a 320 by 200 PNG.
  const downloads = join(scratch, 'downloads');
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const saved = new Promise((resolve) => browser.on('Browser.downloadProgress', (event) => { if (event.state === 'completed') resolve(); }));
  await click(page, '#screenshot');
  await Promise.race([saved, sleep(10000)]);
  const files = existsSync(downloads) ? readdirSync(downloads).filter((name) => name.endsWith('.png')) : [];
  check(files.length === 1 && files[0] === 'korvath-0001.png', 'the screenshot button saves korvath-0001.png', files.join(', ') || 'nothing saved');
  if (files.length === 1) {
    const shot = decodePng(readFileSync(join(downloads, files[0])));
    check(shot.width === 320 && shot.height === 200, 'the screenshot is 320 by 200', `${shot.width} by ${shot.height}`);
    check(difference(native['4695'], shot.rgb) === '', 'the screenshot is the picture on screen', difference(native['4695'], shot.rgb));
  }
  // Its message, over the picture in the program's own font, and not in the PC's picture.
  check(await evaluate('korvathPage.state.message') === 'Screenshot saved as korvath-0001.png', 'the screenshot says where it went');
  const inked = await evaluate(`(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, Math.floor(canvas.height * 0.8), canvas.width / 2, Math.ceil(canvas.height * 0.2)).data;
    let ink = 0;
    for (let i = 0; i < rgba.length; i += 4) ink += rgba[i] === 0xf4 && rgba[i + 1] === 0xe8 && rgba[i + 2] === 0xc8;
    return ink;
  })()`);
  check(inked > 100, 'the message is drawn over the picture', `${inked} pixels of its ink in the lower left`);
  check(difference(native['4695'], await canvasPicture()) === '', 'the PC\'s picture holds no message');

  // Idle between keys: the main thread works for the frames and is otherwise free.
  const busy = async () => Object.fromEntries((await page.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await busy();
  await sleep(2000);
  const after = await busy();
  const share = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
  check(share < kMaxIdleBusyShare, 'an idle page keeps its main thread idle', `busy ${(share * 100).toFixed(1)}% of the time`);

  // Alt+Enter: full screen on, and the program gets no key for it.
  const takenBefore = await evaluate('korvathPage.state.keysTaken');
  await press('Enter', { code: 'Enter', keyCode: 13, modifiers: 1, text: '\r' });
  await waitFor('document.fullscreenElement === document.getElementById("stage")', 'full screen', 5000).catch(() => {});
  check(await evaluate('document.fullscreenElement?.id === "stage"'), 'Alt+Enter puts the picture in full screen');
  await sleep(100);
  check(await evaluate('korvathPage.state.keysTaken') === takenBefore, 'Alt+Enter types no key');

  // Q ends the program; the display is back in text mode, shown dark.
  await press('q', { code: 'KeyQ', keyCode: 81 });
  await waitFor('korvathPage.state.ended !== null', 'the end of the program');
  check(await evaluate('korvathPage.state.ended') === 0, 'Q ends the program with status 0');
  const dark = await canvasPicture();
  check(dark.every((byte) => byte === 0), 'after Q the canvas is dark (text mode)');
  check(errors.length === 0, 'no errors on the page', errors.join('; '));
}

// The picture takes what room the viewport has, at 4:3, with the page's controls still in view; at
// 800 by 600 the keys list lies below it, and the Keys link in the controls brings it into view.
async function checkLayout(page, url) {
  for (const [width, height, largest] of [[1920, 1080, 1280], [800, 600, 600]]) {
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    await loadPage(page, url);
    const seen = await evaluateIn(page, `(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      const controls = document.querySelector('.controls').getBoundingClientRect();
      const canvas = document.getElementById('screen');
      return { width: stage.width, height: stage.height, right: stage.right, bottom: controls.bottom,
               canvas: [canvas.width, canvas.height] };
    })()`);
    const at = `at ${width} by ${height}`;
    check(seen.width > largest && Math.abs(seen.width * 3 / 4 - seen.height) <= 1,
          `the picture is as large as the page has room for ${at}`, JSON.stringify(seen));
    check(seen.right <= width && seen.bottom <= height, `the picture and its controls fit ${at}`, JSON.stringify(seen));
    check(seen.canvas[0] === Math.round(seen.width) && seen.canvas[1] === Math.round(seen.height),
          `the canvas draws in the screen's own pixels ${at}`, JSON.stringify(seen));
  }
  const keysTop = 'document.querySelector("#keys table").getBoundingClientRect().top';
  check(await evaluateIn(page, `${keysTop} > innerHeight`), 'at 800 by 600 the keys list lies below the picture');
  await click(page, '#keys-link');
  await waitIn(page, `${keysTop} >= 0 && ${keysTop} < innerHeight`, 'the keys list in view', 5000)
    .then(() => check(true, 'the Keys link brings the keys list into view at 800 by 600'))
    .catch((error) => check(false, 'the Keys link brings the keys list into view at 800 by 600', error.message));
  await page.send('Emulation.clearDeviceMetricsOverride');
}

// As a phone on its side: the touch controls are there, a tap plays a move, a held walk walks on; then
// a gamepad (a stand-in for the Gamepad API's) plays with the window's mapping. Each picture equals
// the native run's for the keys the page typed.
async function playByTouchAndPad(page, url, scratch) {
  await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await loadPage(page, url);
  const controls = await evaluateIn(page, `(() => {
    const button = document.querySelector('[data-key="6"]').getBoundingClientRect();
    return { touch: korvathPage.state.touch, width: button.width, height: button.height };
  })()`);
  check(controls.touch && controls.width >= 44 && controls.height >= 44, 'a touch screen gets touch controls a thumb can hit',
        JSON.stringify(controls));

  let typed = '';
  const taken = () => evaluateIn(page, 'korvathPage.state.keysTaken');
  // Waits until the program has taken all the page queued and waits for a key, and adds what it took.
  const settle = async (key, before, what) => {
    await waitIn(page, `korvathPage.state.keysTaken > ${before} && korvathPage.state.waiting`, what);
    await sleep(200);  // a held key's last repeat, if it came
    await waitIn(page, 'korvathPage.state.waiting', what);
    typed += key.repeat((await taken()) - before);
  };
  const expectNative = async (what) => {
    const expected = nativePicture(typed, scratch);
    const seen = await canvasPictureIn(page);
    check(difference(expected, seen) === '', `${what}: the picture equals the native run's for ${typed}`, difference(expected, seen));
  };
  const touch = async (type, key) => {
    const at = await centreOf(page, `[data-key="${key}"]`);
    await page.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x: at.x, y: at.y }] });
  };

  let before = await taken();
  await touch('touchStart', '6');
  await touch('touchEnd', '6');
  await settle('6', before, 'a tap on 6');
  check(typed === '6', 'a tap types its key once', typed);
  await expectNative('after a tap on 6');
  before = await taken();
  await touch('touchStart', '6');
  await waitIn(page, `korvathPage.state.keysTaken >= ${before + 2}`, 'the held walk');
  await touch('touchEnd', '6');
  await settle('6', before, 'the held walk');
  await expectNative('after holding 6');
  before = await taken();
  await touch('touchStart', '9');
  await touch('touchEnd', '9');
  await settle('9', before, 'a tap on 9');
  await expectNative('after a tap on 9');

  // A pad in the standard layout, whose state the test sets.
  await evaluateIn(page, `(() => {
    window.testPad = { index: 0, id: 'test pad', mapping: 'standard', connected: true, timestamp: 0,
                       buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
                       axes: [0, 0, 0, 0] };
    Object.defineProperty(navigator, 'getGamepads', { value: () => [window.testPad, null, null, null] });
    window.dispatchEvent(new Event('gamepadconnected'));
  })()`);
  await waitIn(page, 'korvathPage.state.pads === 1', 'the pad');
  const button = (index, value) =>
    evaluateIn(page, `window.testPad.buttons[${index}] = { pressed: ${value >= 0.5}, touched: ${value > 0}, value: ${value} }`);
  for (const [index, key, name] of [[2, '7', 'X'], [7, '5', 'right trigger']]) {
    before = await taken();
    await button(index, 1);
    await settle(key, before, `the pad's ${name}`);
    await button(index, 0);
    check(typed.endsWith(key) && !typed.endsWith(key + key), `the pad's ${name} types ${key} once`, typed);
    await expectNative(`after the pad's ${name}`);
  }
  before = await taken();
  await evaluateIn(page, 'window.testPad.axes[0] = -1');
  await waitIn(page, `korvathPage.state.keysTaken >= ${before + 2}`, 'the walk on the stick held left');
  await evaluateIn(page, 'window.testPad.axes[0] = 0');
  await settle('4', before, 'the stick back in the middle');
  await expectNative('after the stick held to the left');
  await button(9, 1);  // Start: the end
  await waitIn(page, 'korvathPage.state.ended !== null', 'the end by the pad\'s Start');
  check(await evaluateIn(page, 'korvathPage.state.ended') === 0, 'the pad\'s Start ends the program');
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
  await page.send('Emulation.clearDeviceMetricsOverride');
}

// The game's page: its title with its tune, a walk while an arrow is held that stops when it is let
// go (the game tells of each walk: the way he goes and where he is), and Q twice: the round, then the game.
async function playGame(page, url) {
  const evaluate = (expression) => evaluateIn(page, expression);
  const waitFor = (expression, what, timeoutMs) => waitIn(page, expression, what, timeoutMs);
  const key = async (type, name, code, keyCode, text) => {
    await page.send('Input.dispatchKeyEvent', { type, key: name, code, windowsVirtualKeyCode: keyCode,
                                                ...(text ? { text, unmodifiedText: text } : {}) });
  };
  const events = () => evaluate('korvathPage.state.gameEvents');
  const seen = (name) => `korvathPage.state.gameEvents.some((e) => e.name === '${name}')`;

  await page.send('Page.navigate', { url: url + 'game.html' });
  await waitFor(`window.korvathPage && ${seen('title')}`, 'the game\'s title');
  // The title fades in, then plays its tune while it waits for Space.
  await waitFor('korvathPage.state.tones > 0', 'the title\'s tune');
  await key('keyDown', ' ', 'Space', 32, ' ');
  await sleep(100);
  await key('keyUp', ' ', 'Space', 32);
  await waitFor(seen('play'), 'the game to start');

  await key('keyDown', 'ArrowRight', 'ArrowRight', 39);
  await sleep(600);
  await key('keyUp', 'ArrowRight', 'ArrowRight', 39);
  await waitFor(`korvathPage.state.gameEvents.filter((e) => e.name === 'walk').length >= 2`, 'the walk to stop');
  const walks = (await events()).filter((e) => e.name === 'walk');
  check(walks[0].value === 1 && walks[0].x === 130, 'holding the right arrow walks the fighter right', JSON.stringify(walks[0]));
  check(walks[1].value === 0 && walks[1].x >= 150, 'letting it go stops him further right', JSON.stringify(walks[1]));
  await sleep(500);
  const later = (await events()).filter((e) => e.name === 'walk');
  check(later.length === 2, 'he stays where he stopped while no key is held', JSON.stringify(later.slice(2)));

  await key('keyDown', 'q', 'KeyQ', 81, 'q');
  await key('keyUp', 'q', 'KeyQ', 81);
  await waitFor(seen('over'), 'the game over screen');
  await key('keyDown', 'q', 'KeyQ', 81, 'q');
  await key('keyUp', 'q', 'KeyQ', 81);
  await waitFor('korvathPage.state.ended !== null', 'the end of the game');
  check(await evaluate('korvathPage.state.ended') === 0 && (await events()).at(-1).name === 'fade',
        'Q at the game over screen fades out and ends the game with status 0');
}

// A browser without WebAssembly (taken away before the page's scripts run) shows the page's message
// instead of the player.
async function checkWithoutWebAssembly(page, url) {
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete globalThis.WebAssembly;' });
  const loaded = new Promise((resolve) => page.on('Page.loadEventFired', resolve));
  await page.send('Page.navigate', { url });
  await Promise.race([loaded, sleep(10000)]);
  const reply = await page.send('Runtime.evaluate', {
    returnByValue: true,
    expression: `({ wasm: typeof WebAssembly, message: !document.getElementById('no-wasm').hidden,
                    player: !document.querySelector('main').hidden })`,
  });
  const shown = reply.result.value;
  check(shown.wasm === 'undefined' && shown.message && !shown.player,
        'without WebAssembly the page says so instead of showing the player', JSON.stringify(shown));
}

main().catch((error) => {
  console.log(`FAIL ${error.message}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
