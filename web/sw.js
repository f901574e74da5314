// The page's service worker: the build's files kept in a cache of their own version, so that after
// the first visit the game starts and plays with no network. The version is the build's own (written
// in by web/ServiceWorker.cmake from the files' digest), so a new build is a new worker: it fills a
// cache of its own, takes over at once, and the page's next start runs it; the old cache goes.
const version = 'BUSGAME_VERSION';
const cacheName = `busgame-${version}`;
const files = ['./', 'index.html', 'busgame.js', 'busgame.wasm', 'busgame.worker.js', 'busgame.data', 'manifest.json',
  ...'BUSGAME_ICONS'.split(',')];

// The threads need the page cross-origin isolated: every answer from the cache says so, as the server's do.
function isolated(response) {
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  // The body the cache holds is already unpacked.
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Fetched afresh, past the browser's own cache: the files of this build and no older one.
    await cache.addAll(files.map((f) => new Request(f, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('busgame-') && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page itself is the cached page whatever its query; everything else by its own address.
    const kept = await cache.match(request.mode === 'navigate' ? 'index.html' : request, { ignoreSearch: true });
    if (kept) return isolated(kept);
    return fetch(request);
  })());
});
