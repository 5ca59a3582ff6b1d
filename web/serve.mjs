// A static file server for the built page, on the loopback address only: node web/serve.mjs DIR [PORT].
// Port 0 picks a free port; the first line printed is the page's address. `node web/serve.mjs
// --check-port PORT` only says, in one line, why PORT cannot be served (status 1, or 2 for no port
// number), and prints nothing when it can.
//
// It is for looking at the page on this machine, not for a network: it serves regular files inside
// DIR and nothing else. A name's links are resolved and the file opened is checked again, so that no
// link, `..` or swap made while it runs leads out of DIR; devices, pipes and folders are not served.
// A file's precompressed copy beside it (NAME.br, NAME.gz) goes, under the same rule, to a browser that
// takes its encoding, as a static host would send it. Errors are fixed plain pages that echo nothing of
// the request. Connections are limited in number and in idle time, so that a flood of them cannot take
// every descriptor.
import { createServer } from 'node:http';
import { constants, realpathSync } from 'node:fs';
import { open, readlink, realpath } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Headers every answer carries: the browser takes the type as given, and keeps no copy.
const kCommonHeaders = { 'X-Content-Type-Options': 'nosniff', 'Cache-Control': 'no-store' };

const kErrorPages = {
  400: 'bad request\n',
  403: 'forbidden\n',
  404: 'not found\n',
  405: 'method not allowed: only GET and HEAD\n',
};

export const kDefaultLimits = {
  connections: 64,        // open at once; more are closed as they come
  idleMilliseconds: 10000, // a connection that sends nothing for this long is closed
};

function sendError(response, status) {
  const body = kErrorPages[status];
  response.writeHead(status, { ...kCommonHeaders, 'Content-Type': 'text/plain; charset=utf-8',
                               'Content-Length': Buffer.byteLength(body) });
  response.end(response.req.method === 'HEAD' ? undefined : body);
}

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

function inside(root, path) {
  return path === root || path.startsWith(root + sep);
}

// The name a request asks for inside root, or a status.
function requestedName(root, requestUrl) {
  let path;
  try {
    path = decodeURIComponent(new URL(requestUrl, 'http://localhost').pathname);
  } catch {
    return { status: 400 };
  }
  if (path.includes('\0')) return { status: 400 };
  const named = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (!inside(root, named)) return { status: 403 };
  return { named };
}

// A name opened, once it is known to be a regular file inside root; a status otherwise.
async function openInside(root, named) {
  let real;
  try {
    real = await realpath(named);
  } catch {
    return { status: 404 };
  }
  if (!inside(root, real)) return { status: 403 };
  let handle;
  try {
    // No following a link put in its place since, and no waiting on a pipe.
    handle = await open(real, constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK | constants.O_NOCTTY);
  } catch {
    return { status: 404 };
  }
  try {
    const info = await handle.stat();
    if (!info.isFile()) throw Object.assign(new Error('not a file'), { status: 404 });
    // What was opened, not what the name led to a moment before: a folder on the way swapped for a link
    // would show here.
    const opened = await readlink(`/proc/self/fd/${handle.fd}`).catch(() => real);
    if (!inside(root, opened)) throw Object.assign(new Error('outside'), { status: 403 });
    return { handle, size: info.size, real };
  } catch (error) {
    await handle.close();
    return { status: error.status || 404 };
  }
}

// The file a request names, opened, with its type and the encoding it is sent in: a precompressed copy
// beside it that the browser takes (under the same rule as the file), or the file itself; a status when
// the file itself cannot be served.
async function openServed(root, requestUrl, acceptEncoding) {
  const request = requestedName(root, requestUrl);
  if (request.status) return request;
  const file = await openInside(root, request.named);
  if (file.status) return file;
  const type = kTypes[extname(file.real)] || 'application/octet-stream';
  const accepted = acceptedEncodings(acceptEncoding);
  for (const [encoding, suffix] of kPrecompressed) {
    if (!accepted.has(encoding)) continue;
    const copy = await openInside(root, request.named + suffix);
    if (copy.status) continue;
    await file.handle.close();
    return { ...copy, type, encoding };
  }
  return { ...file, type, encoding: null };
}

export function serve(directory, port = 0, limits = kDefaultLimits) {
  const root = realpathSync(resolve(directory));
  const server = createServer({
    headersTimeout: limits.idleMilliseconds,
    requestTimeout: limits.idleMilliseconds,
    keepAliveTimeout: Math.min(5000, limits.idleMilliseconds),
    connectionsCheckingInterval: Math.max(50, Math.min(1000, limits.idleMilliseconds / 2)),
  }, async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      sendError(response, 405);
      return;
    }
    const served = await openServed(root, request.url, request.headers['accept-encoding']);
    if (served.status) {
      sendError(response, served.status);
      return;
    }
    response.writeHead(200, { ...kCommonHeaders, 'Content-Type': served.type, 'Content-Length': served.size,
                              'Vary': 'Accept-Encoding', ...(served.encoding ? { 'Content-Encoding': served.encoding } : {}) });
    if (request.method === 'HEAD') {
      await served.handle.close();
      response.end();
      return;
    }
    // The stream closes the file when it ends or fails.
    const stream = served.handle.createReadStream({ start: 0, end: Math.max(0, served.size - 1) });
    if (served.size === 0) {
      stream.destroy();
      response.end();
      return;
    }
    stream.on('error', () => response.destroy());
    stream.pipe(response);
  });
  server.maxConnections = limits.connections;
  server.timeout = limits.idleMilliseconds;
  server.on('timeout', (socket) => socket.destroy());
  return new Promise((resolveServer, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      resolveServer(server);
    });
  });
}

// What a failure to start means to whoever ran it, in one line.
function startFailure(error, port) {
  if (error.code === 'EADDRINUSE') return `port ${port} is already in use (WEB_PORT=N chooses another)`;
  if (error.code === 'EACCES') return `port ${port} may not be opened by this user (WEB_PORT=N chooses another)`;
  if (error.code === 'ENOENT') return `no folder ${error.path} to serve`;
  if (error.code === 'ENOTDIR') return `${error.path} is not a folder`;
  return error.message;
}

function portFrom(text) {
  if (/^[0-9]{1,5}$/.test(text) && Number(text) <= 65535) return Number(text);
  console.error(`serve.mjs: the port must be a whole number from 0 to 65535, not '${text}'`);
  return undefined;
}

function listenOnce(port) {
  return new Promise((resolveListen, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(port, '127.0.0.1', () => probe.close(resolveListen));
  });
}

async function main(args) {
  const checking = args[0] === '--check-port';
  const [directory = '.', portText = '8320'] = checking ? ['.', args[1] ?? ''] : args;
  const port = portFrom(portText);
  if (port === undefined) return 2;
  try {
    if (checking) {
      await listenOnce(port);
      return 0;
    }
    const server = await serve(directory, port);
    console.log(`http://localhost:${server.address().port}/`);
    console.log(`serving ${resolve(directory)}; Ctrl+C ends`);
    return undefined;
  } catch (error) {
    console.error(`serve.mjs: ${startFailure(error, portText)}`);
    return 1;
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const status = await main(process.argv.slice(2));
  if (status !== undefined) process.exitCode = status;
}
