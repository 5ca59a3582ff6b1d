// A small client of the browser's DevTools protocol: starts headless Chromium, and sends commands to
// the browser and to its first page over their WebSockets (Node's own WebSocket).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Connection {
  constructor(url) {
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    this.socket = new WebSocket(url);
    this.opened = new Promise((resolve, reject) => {
      this.socket.onopen = resolve;
      this.socket.onerror = () => reject(new Error(`cannot connect to ${url}`));
    });
    this.socket.onmessage = (message) => {
      const reply = JSON.parse(message.data);
      if (reply.id && this.pending.has(reply.id)) {
        const { resolve, reject, method } = this.pending.get(reply.id);
        this.pending.delete(reply.id);
        if (reply.error) reject(new Error(`${method}: ${reply.error.message}`));
        else resolve(reply.result);
      } else if (reply.method) {
        for (const listener of this.listeners.get(reply.method) || []) listener(reply.params);
      }
    };
  }
  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }
  on(method, listener) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(listener);
  }
  close() { this.socket.close(); }
}

// Resolves to { browser, page, close } or rejects with the reason the browser did not start.
export async function startBrowser(executable, { width = 1024, height = 768, timeoutMs = 30000 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'korvath-browser-'));
  const child = spawn(executable, [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
    '--disable-extensions', '--mute-audio', `--window-size=${width},${height}`, `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1', 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const running = () => child.exitCode === null && child.signalCode === null;
  const cleanUp = async () => {
    if (running()) {
      child.kill('SIGKILL');
      await exited;
    }
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };
  let output = '';
  try {
    const browserUrl = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no DevTools address within ${timeoutMs} ms`)), timeoutMs);
      child.on('error', (error) => { clearTimeout(timer); reject(error); });
      child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the browser exited with status ${code}`)); });
      child.stderr.on('data', (chunk) => {
        output += chunk;
        const found = /DevTools listening on (ws:\/\/\S+)/.exec(output);
        if (found) { clearTimeout(timer); resolve(found[1]); }
      });
    });
    const port = new URL(browserUrl).port;
    const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    const pageTarget = targets.find((target) => target.type === 'page');
    if (!pageTarget) throw new Error('the browser opened no page');
    const browser = new Connection(browserUrl);
    const page = new Connection(pageTarget.webSocketDebuggerUrl);
    await Promise.all([browser.opened, page.opened]);
    return {
      browser, page,
      // The browser closes itself, so that its helper processes are gone before its profile is removed.
      close: async () => {
        page.close();
        await Promise.race([browser.send('Browser.close').catch(() => {}), sleep(5000)]);
        await Promise.race([exited, sleep(5000)]);
        browser.close();
        await cleanUp();
      },
    };
  } catch (error) {
    await cleanUp();
    const lastLines = output.trim().split('\n').slice(-3).join('\n');
    throw new Error(error.message + (lastLines ? `\n${lastLines}` : ''));
  }
}
