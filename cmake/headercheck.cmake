# kv_add_header_check(<target> DIRS <dirs...> LIBS <libs...>): a target that
# compiles every header below <dirs> alone, in a source file of its own that
# includes it twice, so that a header which leans on what its includer
# happened to include first, or that lacks its include guard, fails the build.
# Built on request only (scripts/test.sh builds it). Where KV_PCH is on (the
# CI's one build) the standard headers come precompiled, as everywhere else
# in that build: the check then holds a header to the project's headers it
# needs, and each source file, which includes its own header first, holds it
# to the standard ones in every build without precompiled headers.
function(kv_add_header_check target)
  cmake_parse_arguments(H "" "" "DIRS;LIBS" ${ARGN})
  set(_sources)
  foreach(dir ${H_DIRS})
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${dir}/*.h)
    list(SORT _headers)
    foreach(h ${_headers})
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${h})
      string(REGEX REPLACE "\\.h$" ".cpp" _rel ${_rel})
      set(_cpp ${CMAKE_BINARY_DIR}/headercheck/${_rel})
      set(_text "// Generated: compiles one header alone.\n#include \"${h}\"\n#include \"${h}\"\n")
      if(EXISTS ${_cpp})
        file(READ ${_cpp} _old)
      else()
        set(_old "")
      endif()
      if(NOT _old STREQUAL _text)
        file(WRITE ${_cpp} "${_text}")
      endif()
      list(APPEND _sources ${_cpp})
    endforeach()
  endforeach()
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${_sources})
  target_link_libraries(${target} PRIVATE ${H_LIBS})
  if(KV_PCH)
    target_precompile_headers(${target} PRIVATE ${KV_STD_PCH_HEADERS})
  endif()
endfunction()
