# The libraries of the browser build, as `./dev web` leaves them in BUSGAME_WEB_DEPS: the header-only
# ones are Debian's own headers (linked into DEPS/include one folder each, so the system's C headers
# never shadow emscripten's), zlib and Bullet are built there from Debian's source packages.
set(BUSGAME_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "What ./dev web built for the browser")
set(deps ${BUSGAME_WEB_DEPS})
foreach(lib libz.a libbullet.a)
  if(NOT EXISTS ${deps}/lib/${lib})
    message(FATAL_ERROR "${deps}/lib/${lib} is missing: build the browser's libraries with ./dev web")
  endif()
endforeach()

# The SDK's workers are real threads in the page too (README.md, "In a phone's browser"): every
# object is built for shared memory, and C++ exceptions are caught as on the desktop.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
# Optimised whole at the link: the program is most of the page's download.
set(BUSGAME_WEB_OPTIMIZE "-O2 -flto" CACHE STRING "How the browser build optimises its code")
set(CMAKE_CXX_FLAGS_RELEASE "${BUSGAME_WEB_OPTIMIZE} -DNDEBUG")

add_library(Threads::Threads INTERFACE IMPORTED)

# What emscripten 3.1.6 lacks (web/compat): <coroutine> (its libc++ keeps C++20 coroutines under
# <experimental/coroutine>) and <execinfo.h>.
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)

add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)

add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)

add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${deps}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps}/include/zlib)

add_library(PkgConfig::BULLET STATIC IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES IMPORTED_LOCATION ${deps}/lib/libbullet.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps}/include/bullet)

set(STB_INCLUDE_DIR ${deps}/include/stb CACHE PATH "stb's headers (libstb-dev)")
set(GLM_INCLUDE_DIR ${deps}/include CACHE PATH "glm's headers (libglm-dev)")
unset(deps)
