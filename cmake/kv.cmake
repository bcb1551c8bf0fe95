# Helpers shared by the project's CMake files.

# kv_glob_sources(<var> <dir>): the .cpp files of one folder (not recursive).
function(kv_glob_sources var dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(SORT _src)
  set(${var} ${_src} PARENT_SCOPE)
endfunction()

# kv_add_test_dir(<name> <dir> LIBS <libs...> [COST <seconds>] [ALONE <cases...>]):
# one GoogleTest program made of every *_test.cpp of <dir> (plus any other
# .cpp there, taken as fixtures). COST: roughly how long the program runs as
# one process under the sanitizers; ctest starts the longest first, so that no
# long program is left running alone on one core at the end. ALONE: cases
# (Suite.Case) that need a process of their own, since what they check is the
# state of a fresh process (a module not loaded yet).
function(kv_add_test_dir name dir)
  cmake_parse_arguments(T "" "COST" "LIBS;ALONE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  list(SORT _src)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kvtestsupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The CI's build optimises the library (the tests run faster under the
  # sanitizers) but not the test programs' own large GoogleTest bodies, which
  # cost more to optimise than they would save at run time.
  if(KV_TESTS_O0)
    target_compile_options(${name} PRIVATE -O0)
    # The test bodies keep AddressSanitizer (a test's own overrun is caught)
    # but not UndefinedBehaviorSanitizer's checks, which cost a third of
    # their compile time, nor the poisoning of every local at the end of its
    # scope. The library's own objects keep both (its shared objects bind
    # their own inline functions, -Bsymbolic-functions); what a test's
    # sources compile themselves from the library's headers (an inline
    # function or a template inlined or instantiated there, and the header
    # fixtures of the test kit) runs without them.
    if(KV_SANITIZE OR KV_FUZZ)
      target_compile_options(${name} PRIVATE -fno-sanitize=undefined,float-cast-overflow
                                             -fno-sanitize-address-use-after-scope)
    endif()
  endif()
  target_compile_definitions(${name} PRIVATE
    KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KV_LIB_DIR="${CMAKE_BINARY_DIR}/lib")
  # Each case its own test (the everyday builds: a failing case is named and
  # rerun alone), or the program as one test (the CI's sanitizer build, where
  # starting a process costs more than most cases).
  # The cases run alone are left out of the whole program and run each in a
  # process of its own, where a case that skips itself or is not found
  # fails: it is there to check something on every run.
  # With KV_TEST_SHUFFLE_SEED the whole program runs its cases in the order
  # that seed shuffles them into: a case that leans on what an earlier one
  # left in the process (or on its being first) fails there.
  if(KV_TEST_WHOLE_PROGRAMS)
    set(_filter)
    if(T_ALONE)
      list(JOIN T_ALONE ":" _alone)
      set(_filter --gtest_filter=-${_alone})
    endif()
    if(KV_TEST_SHUFFLE_SEED)
      list(APPEND _filter --gtest_shuffle --gtest_random_seed=${KV_TEST_SHUFFLE_SEED})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${_filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    if(T_COST)
      set_tests_properties(${name} PROPERTIES COST ${T_COST})
    endif()
    foreach(_case ${T_ALONE})
      add_test(NAME ${name}.${_case} COMMAND ${name} --gtest_filter=${_case} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name}.${_case} PROPERTIES
        FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  PASSED  \\] 0 tests")
    endforeach()
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# kv_compiled_targets(<var> <dir>): the targets defined below <dir> that
# compile sources (libraries and programs), the header check excepted.
function(kv_compiled_targets var dir)
  set(_out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_type ${t} TYPE)
    if(NOT t STREQUAL "check_headers" AND _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND _out ${t})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_subdirs})
    kv_compiled_targets(_below ${d})
    list(APPEND _out ${_below})
  endforeach()
  set(${var} ${_out} PARENT_SCOPE)
endfunction()

# The standard headers the tree leans on, precompiled where KV_PCH is on.
set(KV_STD_PCH_HEADERS
  <algorithm> <array> <atomic> <climits> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <exception> <functional> <iterator> <limits> <map> <memory> <mutex> <new> <optional> <set>
  <stdexcept> <string> <string_view> <type_traits> <unordered_map> <utility> <vector>)

# kv_precompile_std(<dir>): every C++ target defined below <dir> (the header
# check excepted, which has its own) compiles the standard headers the tree
# leans on once, as a precompiled header; test programs add GoogleTest's. Most of a translation unit's parsing is the standard library,
# so this pays where nothing is cached (the CI's one build). Targets of one
# family compile with the same flags and share one precompiled header: the
# test programs (those of the library and the rest apart), the fuzz targets
# and the library's subsystem objects (a fuzz
# target of one source would otherwise spend longer on its own header than on
# its source).
function(kv_precompile_std dir)
  kv_compiled_targets(_targets ${dir})
  foreach(t ${_targets})
    get_target_property(_type ${t} TYPE)
    get_target_property(_libs ${t} LINK_LIBRARIES)
    set(_family "")
    if(_type STREQUAL "EXECUTABLE" AND _libs AND "GTest::gtest" IN_LIST _libs AND "kvsym16" IN_LIST _libs)
      set(_family symtests)
    elseif(_type STREQUAL "EXECUTABLE" AND _libs AND "GTest::gtest" IN_LIST _libs)
      set(_family tests)
    elseif(_type STREQUAL "EXECUTABLE" AND t MATCHES "(_fuzz|^fuzz_seeds)$")
      set(_family fuzz)
    elseif(_type STREQUAL "OBJECT_LIBRARY" AND t MATCHES "^kvsym_")
      set(_family sym)
    endif()
    if(_family)
      get_property(_owner GLOBAL PROPERTY KV_PCH_OWNER_${_family})
      if(_owner)
        target_precompile_headers(${t} REUSE_FROM ${_owner})
        continue()
      endif()
      set_property(GLOBAL PROPERTY KV_PCH_OWNER_${_family} ${t})
    endif()
    target_precompile_headers(${t} PRIVATE ${KV_STD_PCH_HEADERS})
    if(_family MATCHES "tests")
      target_precompile_headers(${t} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    # Nearly every test of the library reaches its interfaces, the session
    # and the canvas: parsed once for all of them.
    if(_family STREQUAL "symtests")
      target_precompile_headers(${t} PRIVATE [["kvrep/srepsession.h"]] [["sym/foundation/symvalues.h"]]
        [["sym/render/symcanv.h"]] [["sym/symbol/syminterfaces.h"]])
    endif()
  endforeach()
endfunction()

# kv_without_coverage(<dir>): the targets below <dir> keep the sanitizers but
# not libFuzzer's coverage instrumentation (KV_FUZZ), which only the code a
# fuzz target runs needs: the libraries and the sources the targets compile
# themselves. Test programs, the sample host, the examples and the benchmarks
# then compile a sixth faster.
function(kv_without_coverage dir)
  kv_compiled_targets(_targets ${dir})
  foreach(t ${_targets})
    get_target_property(_opts ${t} COMPILE_OPTIONS)
    if(_opts)
      list(TRANSFORM _opts REPLACE "^-fsanitize=fuzzer-no-link," "-fsanitize=")
      set_property(TARGET ${t} PROPERTY COMPILE_OPTIONS ${_opts})
    endif()
  endforeach()
endfunction()
