// <execinfo.h> for the browser build: emscripten's C library has no backtrace. A WebAssembly trap is
// no signal and a page has no core, so the crash reporter's stack trace is left empty there.
#pragma once

static inline int backtrace(void** frames, int size) {
  (void)frames;
  (void)size;
  return 0;
}

static inline void backtrace_symbols_fd(void* const* frames, int count, int fd) {
  (void)frames;
  (void)count;
  (void)fd;
}
