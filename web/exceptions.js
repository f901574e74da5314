// emscripten 3.1.6's JavaScript exceptions have no __cxa_current_exception_type, which the crash
// reporter's terminate hook asks to name what was thrown: the type of the exception being handled,
// or none.
mergeInto(LibraryManager.library, {
  __cxa_current_exception_type__deps: ['$exceptionCaught', '$CatchInfo'],
  __cxa_current_exception_type: function () {
    if (!exceptionCaught.length) return 0;
    return exceptionCaught[exceptionCaught.length - 1].get_exception_info().get_type();
  },
});
