// A static file server for the built page, on the loopback address only: node web/serve.mjs DIR [PORT].
// Port 0 picks a free port; the first line printed is the page's address.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// The precompressed copies beside a file (korvath.wasm.br, korvath.wasm.gz), best first, as a static
// host serves them to a browser that takes their encoding.
const kPrecompressed = [['br', '.br'], ['gzip', '.gz']];

function acceptedEncodings(header = '') {
  const accepted = new Set();
  for (const part of header.split(',')) {
    const [name, ...parameters] = part.trim().split(';');
    if (!parameters.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p))) accepted.add(name.trim().toLowerCase());
  }
  return accepted;
}

// The file's body and its encoding: a precompressed copy the browser takes, or the file itself.
async function readForBrowser(file, acceptEncoding) {
  const accepted = acceptedEncodings(acceptEncoding);
  for (const [encoding, suffix] of kPrecompressed) {
    if (!accepted.has(encoding)) continue;
    try {
      return { body: await readFile(file + suffix), encoding };
    } catch {
      // no copy in this encoding
    }
  }
  return { body: await readFile(file), encoding: null };
}

export function serve(directory, port = 0) {
  const root = resolve(directory);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400, { 'Content-Type': 'text/plain' }).end('a malformed address\n');
      return;
    }
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end('outside the page\n');
      return;
    }
    try {
      const { body, encoding } = await readForBrowser(file, request.headers['accept-encoding']);
      response.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                                'Content-Length': body.length, 'Cache-Control': 'no-store',
                                'Vary': 'Accept-Encoding', ...(encoding ? { 'Content-Encoding': encoding } : {}) });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found: ' + path + '\n');
    }
  });
  return new Promise((resolveServer, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolveServer(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [directory = '.', port = '8320'] = process.argv.slice(2);
  const server = await serve(directory, Number(port));
  console.log(`http://localhost:${server.address().port}/`);
}
