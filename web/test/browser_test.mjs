// The demo's page in a real browser: loads it from a local server, waits for the title, plays keys and
// compares the canvas with the headless native run's pictures for the same keys, checks the screenshot
// button's PNG, full screen on Alt+Enter, the download size, and that an idle page leaves its main
// thread idle; then the game's page, walking while a key is held. Skips (status 77) when the page is not built or the browser cannot start.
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
const kMaxDownloadBytes = 2 * 1024 * 1024;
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
  const file = join(folder, `native-${keys || 'title'}.png`);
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

// An expression's value in the page, and a wait for one to hold.
function pageTools(page) {
  const evaluate = async (expression) => {
    const reply = await page.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (reply.exceptionDetails) throw new Error(`${expression}: ${reply.exceptionDetails.exception?.description}`);
    return reply.result.value;
  };
  const waitFor = async (expression, what, timeoutMs = 20000) => {
    for (const start = Date.now(); Date.now() - start < timeoutMs; await sleep(20)) {
      if (await evaluate(expression)) return true;
    }
    throw new Error(`gave up waiting for ${what} after ${timeoutMs} ms`);
  };
  return { evaluate, waitFor };
}

async function run(browser, page, url, native, scratch) {
  const errors = [];
  let downloaded = 0, requestsOpen = 0;
  page.on('Runtime.exceptionThrown', (event) => errors.push(event.exceptionDetails.exception?.description || event.exceptionDetails.text));
  page.on('Runtime.consoleAPICalled', (event) => {
    if (event.type === 'error') errors.push(event.args.map((arg) => arg.value).join(' '));
  });
  page.on('Network.requestWillBeSent', () => ++requestsOpen);
  page.on('Network.loadingFinished', (event) => { downloaded += event.encodedDataLength; --requestsOpen; });
  page.on('Network.loadingFailed', (event) => { errors.push(`load failed: ${event.errorText}`); --requestsOpen; });
  for (const domain of ['Page', 'Runtime', 'Network', 'Performance']) await page.send(`${domain}.enable`);

  const { evaluate, waitFor } = pageTools(page);
  const canvasPicture = async () => {
    const base64 = await evaluate(`(() => {
      const rgba = korvathPage.picture.getContext('2d').getImageData(0, 0, 320, 200).data;
      let text = '';
      for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      return btoa(text);
    })()`);
    return Buffer.from(base64, 'base64');
  };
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
  check(downloaded > 0 && downloaded < kMaxDownloadBytes, 'the page downloads less than 2 MB', `${downloaded} bytes`);
  check(difference(native[''], await canvasPicture()) === '', 'the title equals the native run\'s', difference(native[''], await canvasPicture()));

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
  const button = await evaluate(`(() => { const button = document.getElementById('screenshot');
                                          button.scrollIntoView({ block: 'center' });
                                          const r = button.getBoundingClientRect();
                                          return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', { type, x: button.x, y: button.y, button: 'left', clickCount: 1 });
  }
  await Promise.race([saved, sleep(10000)]);
  const files = existsSync(downloads) ? readdirSync(downloads).filter((name) => name.endsWith('.png')) : [];
  check(files.length === 1 && files[0] === 'korvath-0001.png', 'the screenshot button saves korvath-0001.png', files.join(', ') || 'nothing saved');
  if (files.length === 1) {
    const shot = decodePng(readFileSync(join(downloads, files[0])));
    check(shot.width === 320 && shot.height === 200, 'the screenshot is 320 by 200', `${shot.width} by ${shot.height}`);
    check(difference(native['4695'], shot.rgb) === '', 'the screenshot is the picture on screen', difference(native['4695'], shot.rgb));
  }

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

// The game's page: its title with its tune, a walk while an arrow is held that stops when it is let
// go (the game tells of each walk: the way he goes and where he is), and Q twice: the round, then the game.
async function playGame(page, url) {
  const { evaluate, waitFor } = pageTools(page);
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
