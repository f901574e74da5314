// The page's files on 127.0.0.1, cross-origin isolated (the game's threads need SharedArrayBuffer,
// which a browser gives only to such a page) and gzipped where the browser takes it, as a web server
// would send them. Used by `./dev web serve` and the browser tests.
//
//   node web/serve.mjs FOLDER [PORT]   (PORT 0 or none: any free port)
//
// Prints "serving FOLDER at http://127.0.0.1:PORT/" once it listens.
import { createReadStream, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// What a web server would send gzipped; each file is compressed once per version of it.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.json', '.data']);
const gzipped = new Map();
function gzipOf(file, mtimeMs) {
  const kept = gzipped.get(file);
  if (kept && kept.mtimeMs === mtimeMs) return kept.body;
  const body = gzipSync(readFileSync(file), { level: 9 });
  gzipped.set(file, { mtimeMs, body });
  return body;
}

export function serve(folder, port = 0, host = '127.0.0.1') {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    let path = decodeURIComponent(url.pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    const headers = {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
    };
    let size = -1, mtimeMs = 0;
    try {
      if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
      const stat = statSync(file);
      if (stat.isFile()) ({ size, mtimeMs } = stat);
    } catch {
      size = -1;
    }
    if (size < 0 || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(size < 0 ? 404 : 405, headers);
      response.end();
      return;
    }
    headers['Content-Type'] = types[extname(file)] || 'application/octet-stream';
    headers['Vary'] = 'Accept-Encoding';
    if (compressible.has(extname(file)) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      const body = gzipOf(file, mtimeMs);
      headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
      return;
    }
    headers['Content-Length'] = size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '0'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node web/serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const server = await serve(folder, Number(port));
  console.log(`serving ${folder} at http://127.0.0.1:${server.address().port}/`);
}
