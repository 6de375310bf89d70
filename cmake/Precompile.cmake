# Precompiled headers: most of a file's compile time goes to parsing the
# standard library (and, in tests, the test framework), which every file of a
# target includes. Each target parses them once.
#
#   hm_precompile(<target> [QEL] [GTEST])
#     QEL    adds the foundation library's common headers
#     GTEST  adds the test framework
set(HM_PCH_STD <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
               <map> <memory> <set> <string> <unordered_map> <utility> <vector>)
set(HM_PCH_QEL <qel2/error.h> <qel2/hash.h> <qel2/list.h> <qel2/refcount.h> <qel2/str.h> <qel2/trace.h>)

function(hm_precompile target)
  cmake_parse_arguments(PCH "QEL;GTEST" "" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  set(headers ${HM_PCH_STD})
  if(PCH_GTEST)
    list(PREPEND headers <gtest/gtest.h>)
    list(APPEND headers <filesystem> <sstream>)
  endif()
  if(PCH_QEL)
    list(APPEND headers ${HM_PCH_QEL})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
