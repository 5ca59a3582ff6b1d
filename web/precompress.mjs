// Writes a brotli and a gzip copy beside each of the page's files (korvath.wasm.br, korvath.wasm.gz), at
// the best compression, for a static host (and web/serve.mjs) to send to browsers that take them.
//   node precompress.mjs DIR FILE...
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [directory, ...files] = process.argv.slice(2);
if (!directory || files.length === 0) {
  console.error('usage: precompress.mjs DIR FILE...');
  process.exit(2);
}
// Whole or not at all: each copy is written beside its final name and renamed into place.
function writeWhole(path, bytes) {
  writeFileSync(path + '.part', bytes);
  renameSync(path + '.part', path);
}
for (const name of files) {
  const path = join(directory, name);
  const bytes = readFileSync(path);
  writeWhole(path + '.br', brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
              [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
  writeWhole(path + '.gz', gzipSync(bytes, { level: 9 }));
}
