// How long the page takes from the start of loading to the title on screen with the program waiting for
// a key, from a local server in headless Chromium; beside it, the floor: an empty page's load in the
// same browser from the same kind of server. Prints the median of several loads of each and the ratio.
//   node --experimental-websocket time_to_title.mjs PAGE_DIR [LOADS]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startBrowser } from '../test/devtools.mjs';
import { serve } from '../serve.mjs';

const [pageDir, loadsText = '7'] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: time_to_title.mjs PAGE_DIR [LOADS]');
  process.exit(2);
}
const loads = Number(loadsText);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const emptyDir = mkdtempSync(join(tmpdir(), 'korvath-empty-page-'));
writeFileSync(join(emptyDir, 'index.html'), '<!doctype html><title>empty</title>');
const session = await startBrowser(process.env.CHROMIUM || 'chromium');
const [pageServer, emptyServer] = await Promise.all([serve(pageDir), serve(emptyDir)]);
const { page } = session;
await page.send('Page.enable');
// The server sends every file with no-store, so each load downloads everything; the Network domain
// stays off, as its bookkeeping slows loading down.

const evaluate = async (expression) =>
  (await page.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
// ms from the start of loading until the expression gives a number.
async function timeOf(url, expression) {
  await page.send('Page.navigate', { url: 'about:blank' });
  await page.send('Page.navigate', { url });
  for (const start = Date.now(); Date.now() - start < 20000; await sleep(10)) {
    const value = await evaluate(expression).catch(() => null);
    if (typeof value === 'number' && value > 0) return value;
  }
  throw new Error(`${url}: gave up after 20 s`);
}

try {
  const titles = [], floors = [];
  for (let i = 0; i < loads; ++i) {
    floors.push(await timeOf(`http://localhost:${emptyServer.address().port}/`,
                             'performance.getEntriesByType("navigation")[0]?.loadEventEnd'));
    titles.push(await timeOf(`http://localhost:${pageServer.address().port}/`,
                             'window.korvathPage && korvathPage.state.titleShownAt'));
  }
  const title = median(titles), floor = median(floors);
  console.log(`time to title: ${title.toFixed(0)} ms (median of ${loads}); floor, an empty page loaded: ` +
              `${floor.toFixed(0)} ms; ratio ${(title / floor).toFixed(1)}`);
} finally {
  await session.close();
  pageServer.close();
  emptyServer.close();
  rmSync(emptyDir, { recursive: true, force: true });
}
