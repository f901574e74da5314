# The heavy library headers (JSON, fmt; GoogleTest and GoogleMock for the tests) parsed once per build
# instead of once per source file.
#
# busgame_precompile_headers(DIR) gives every C++ library and program under DIR one of two shared
# precompiled headers, chosen from what the target links (directly or through our own libraries):
#   - a test target (it links GTest::gtest) reuses busgame_pch_tests: the library headers and gtest/gmock;
#   - any other target that links fmt::fmt reuses busgame_pch: the library headers;
#   - a target linking neither is left alone (its definitions, such as fmt's FMT_HEADER_ONLY, would
#     differ from the precompiled header's, and the compiler refuses a header made under other macros).
# No build file lists sources or targets for it, so a new class or a new library is covered as it comes.
#
# On by default for clang only (the browser build's em++). With GCC 12 it saved about a twentieth of
# the release build on two cores (the compile time goes to instantiating and optimising, not to
# parsing, and every object then carries what the header instantiated), and GCC drops libstdc++'s own
# diagnostic pragmas from it, so their -Warray-bounds false positives in std::string come back.
# -DBUSGAME_PCH=OFF builds without (every source then has to name all it includes, as it should anyway).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  option(BUSGAME_PCH "Precompile the heavy library headers" ON)
else()
  option(BUSGAME_PCH "Precompile the heavy library headers" OFF)
endif()

set(busgame_pch_headers <nlohmann/json.hpp> <fmt/format.h> <filesystem> <functional>)
set(busgame_pch_test_headers ${busgame_pch_headers} <gtest/gtest.h> <gmock/gmock.h>)

# The names every target under DIR links, its own libraries followed through to theirs.
function(_busgame_links target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue name)
    if(name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${name})
    # An imported target of another folder (GTest::gtest is found in tests/) is known by name only.
    if(NOT TARGET ${name})
      continue()
    endif()
    get_target_property(type ${name} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(imported ${name} IMPORTED)
      if(NOT imported)
        get_target_property(links ${name} LINK_LIBRARIES)
      endif()
    endif()
    get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      # A private dependency of a static library shows as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_busgame_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _busgame_targets(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(busgame_precompile_headers dir)
  if(NOT BUSGAME_PCH)
    return()
  endif()
  _busgame_targets(${dir} targets)
  set(generated ${CMAKE_BINARY_DIR}/pch)
  file(WRITE ${generated}/pch.cpp "// The shared precompiled header's own object: nothing but the header.\n")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _busgame_links(${target} links)
    if("GTest::gtest" IN_LIST links)
      set(host busgame_pch_tests)
      if(NOT TARGET ${host})
        find_package(GTest REQUIRED)
        add_library(${host} OBJECT ${generated}/pch.cpp)
        target_link_libraries(${host} PRIVATE nlohmann_json::nlohmann_json fmt::fmt GTest::gtest GTest::gmock)
        target_precompile_headers(${host} PRIVATE ${busgame_pch_test_headers})
      endif()
    elseif("fmt::fmt" IN_LIST links)
      set(host busgame_pch)
      if(NOT TARGET ${host})
        add_library(${host} OBJECT ${generated}/pch.cpp)
        target_link_libraries(${host} PRIVATE nlohmann_json::nlohmann_json fmt::fmt)
        target_precompile_headers(${host} PRIVATE ${busgame_pch_headers})
      endif()
    else()
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
  endforeach()
endfunction()
