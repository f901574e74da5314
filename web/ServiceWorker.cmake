# Writes the page's service worker (web/sw.js) into OUT with the build's version: a digest of the files
# it keeps, so every build that changes one of them is a new worker with a cache of its own.
#   cmake -DSOURCE=web/sw.js -DOUT=build/web -DICONS=icon-192.png,icon-512.png -P web/ServiceWorker.cmake
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" ICONS "${ICONS}")
set(digest "")
foreach(name index.html busgame.js busgame.wasm busgame.worker.js busgame.data manifest.json ${ICONS})
  if(EXISTS "${OUT}/${name}")
    file(SHA256 "${OUT}/${name}" one)
    string(APPEND digest "${one}")
  endif()
endforeach()
string(SHA256 version "${digest}")
string(SUBSTRING "${version}" 0 16 version)
list(JOIN ICONS "," listed)
file(READ "${SOURCE}" text)
string(REPLACE "BUSGAME_VERSION" "${version}" text "${text}")
string(REPLACE "BUSGAME_ICONS" "${listed}" text "${text}")
# Written only when it changes, so an unchanged build leaves the worker (and the players' caches) be.
file(WRITE "${OUT}/sw.js.new" "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}/sw.js.new" "${OUT}/sw.js")
file(REMOVE "${OUT}/sw.js.new")
