// The page server against what a hostile page or program on this machine might try: links and
// paths that lead out of the served folder, things in it that are not files, paths that carry markup
// or a zero byte, other methods, and a flood of idle connections; the precompressed copies under the
// same rule.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { serve } from '../serve.mjs';

const kLimits = { connections: 8, idleMilliseconds: 400 };
let work, page, outside, server, port;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'korvath-serve-'));
  page = join(work, 'page');
  outside = join(work, 'outside');
  mkdirSync(join(page, 'sub'), { recursive: true });
  mkdirSync(outside);
  writeFileSync(join(page, 'index.html'), '<p>the page</p>');
  writeFileSync(join(page, 'korvath.wasm'), 'wasm');
  writeFileSync(join(page, 'sub', 'inner.js'), 'inner');
  writeFileSync(join(page, 'korvath.wasm.br'), 'wasm in brotli');
  writeFileSync(join(page, 'korvath.wasm.gz'), 'wasm in gzip');
  writeFileSync(join(outside, 'secret.txt'), 'secret');
  symlinkSync(join(page, 'sub', 'inner.js'), join(page, 'inner-link.js'));
  symlinkSync(join(outside, 'secret.txt'), join(page, 'secret-link.txt'));
  symlinkSync(join(outside, 'secret.txt'), join(page, 'index.html.gz'));
  symlinkSync('../outside', join(page, 'outside-dir'));
  symlinkSync('/dev/zero', join(page, 'zero.data'));
  execFileSync('mkfifo', [join(page, 'pipe.data')]);
  server = await serve(page, 0, kLimits);
  port = server.address().port;
});

after(() => {
  server.close();
  server.closeAllConnections();
  rmSync(work, { recursive: true, force: true });
});

// One request with the path sent exactly as written, not tidied up as a browser would.
function get(path, method = 'GET', headers = {}) {
  return new Promise((resolveGet, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers, agent: false }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolveGet({ status: response.statusCode, headers: response.headers, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('regular files inside the folder are served, with their type and nosniff', async () => {
  const index = await get('/');
  assert.equal(index.status, 200);
  assert.equal(index.body, '<p>the page</p>');
  assert.equal(index.headers['content-type'], 'text/html; charset=utf-8');
  assert.equal(index.headers['x-content-type-options'], 'nosniff');
  assert.equal((await get('/korvath.wasm')).headers['content-type'], 'application/wasm');
  assert.equal((await get('/sub/inner.js')).body, 'inner');
  assert.equal((await get('/inner-link.js')).body, 'inner', 'a link that stays inside');
  const head = await get('/korvath.wasm', 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], '4');
  assert.equal(head.body, '');
});

test('links and paths that lead out, and what is no file, are refused with fixed pages', async () => {
  const cases = [
    ['/secret-link.txt', 403], ['/outside-dir/secret.txt', 403], ['/zero.data', 403],
    // The address's own dot segments stay at its root, naming page/outside/..., which is not there.
    ['/../outside/secret.txt', 404], ['/%2e%2e/outside/secret.txt', 404], ['/sub/..%2f..%2foutside%2fsecret.txt', 403],
    ['/pipe.data', 404], ['/sub', 404], ['/missing.js', 404],
    ['/%00', 400], ['/a%00.html', 400], ['/%E0%A4%A', 400],
    ['/%3Cscript%3Ealert(1)%3C%2Fscript%3E', 404],
  ];
  const pages = new Map();
  for (const [path, status] of cases) {
    const answer = await get(path);
    assert.equal(answer.status, status, path);
    assert.equal(answer.headers['content-type'], 'text/plain; charset=utf-8', path);
    assert.equal(answer.headers['x-content-type-options'], 'nosniff', path);
    assert.doesNotMatch(answer.body, /secret|script|outside|\0/, path);
    if (!pages.has(status)) pages.set(status, answer.body);
    assert.equal(answer.body, pages.get(status), `${path}: the same page for every request of its kind`);
  }
  assert.equal((await get('/index.html', 'POST')).status, 405);
  assert.equal((await get('/index.html', 'DELETE')).status, 405);
});

test('a precompressed copy goes to a browser that takes its encoding, under the same rule', async () => {
  const cases = [
    ['gzip, deflate, br', 'br', 'wasm in brotli'], ['gzip', 'gzip', 'wasm in gzip'],
    ['br;q=0, gzip;q=0.5', 'gzip', 'wasm in gzip'], ['identity', undefined, 'wasm'], [undefined, undefined, 'wasm'],
  ];
  for (const [accepted, encoding, body] of cases) {
    const answer = await get('/korvath.wasm', 'GET', accepted ? { 'Accept-Encoding': accepted } : {});
    assert.equal(answer.status, 200, accepted);
    assert.equal(answer.headers['content-encoding'], encoding, accepted);
    assert.equal(answer.body, body, accepted);
    assert.equal(answer.headers['content-type'], 'application/wasm', `${accepted}: the type of the file itself`);
    assert.equal(answer.headers['vary'], 'Accept-Encoding', accepted);
  }
  // A copy that is a link out of the folder is no copy: the file itself goes.
  const index = await get('/', 'GET', { 'Accept-Encoding': 'gzip' });
  assert.equal(index.headers['content-encoding'], undefined);
  assert.equal(index.body, '<p>the page</p>');
  // No copy without its file.
  assert.equal((await get('/missing.js', 'GET', { 'Accept-Encoding': 'gzip, br' })).status, 404);
});

// Resolves once the server has closed the socket, with how long that took.
function closedBy(socket) {
  const start = Date.now();
  return new Promise((resolveClosed) => socket.on('close', () => resolveClosed(Date.now() - start)));
}

test('a flood of idle connections is held to the limit and cut after the idle time', { timeout: 60000 }, async () => {
  const sockets = [];
  for (let i = 0; i < 40; ++i) {
    const socket = connect(port, '127.0.0.1');
    socket.on('error', () => {});
    sockets.push(socket);
  }
  // One of them starts a request and never finishes it.
  sockets[0].write('GET /index.html HTTP/1.1\r\nHost: x\r\n');
  const closings = sockets.map(closedBy);
  await new Promise((wait) => setTimeout(wait, kLimits.idleMilliseconds / 4));
  const stillOpen = sockets.filter((s) => !s.destroyed && s.readyState === 'open').length;
  assert.ok(stillOpen <= kLimits.connections, `${stillOpen} connections open, the limit is ${kLimits.connections}`);
  const times = await Promise.all(closings);
  assert.ok(Math.max(...times) < kLimits.idleMilliseconds * 6, `the last idle connection lasted ${Math.max(...times)} ms`);
  assert.equal((await get('/')).status, 200, 'the page is served again once the flood is gone');
});
