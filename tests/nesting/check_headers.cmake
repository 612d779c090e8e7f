# Fails when the nesting library's internals show through its interface:
#  - a header directly in src/nesting/ that is not one of PUBLIC_HEADERS (an internal header
#    belongs in src/nesting/internal/);
#  - a public header that includes an internal one or mentions nest_detail;
#  - a file elsewhere in src/ or in fuzz/ that includes nesting/internal/, apart from the
#    self-check's sources (src/selfcheck/*.cpp), which exercise the kernel's building blocks.
# Run as: cmake -DSOURCE_DIR=<repo> "-DPUBLIC_HEADERS=a.h;b.h" -P check_headers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE_DIR}/src/nesting/internal" OR NOT PUBLIC_HEADERS)
  message(FATAL_ERROR "check_headers.cmake: SOURCE_DIR and PUBLIC_HEADERS are required")
endif()

# The file's lines as a list; the characters a CMake list treats specially become spaces.
function(read_lines path out)
  file(READ "${path}" text)
  string(REGEX REPLACE "[][;\\]" " " text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# From a public header, "internal/..." resolves to the library's internals as well.
set(include_internal "^[ \t]*#[ \t]*include[ \t]*[<\"](([^>\"]*/)?nesting/)?internal/")
set(include_nesting_internal "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*/)?nesting/internal/")
set(violations "")

file(GLOB top_headers RELATIVE "${SOURCE_DIR}/src/nesting" "${SOURCE_DIR}/src/nesting/*.h")
foreach(header IN LISTS top_headers)
  if(NOT header IN_LIST PUBLIC_HEADERS)
    list(APPEND violations "src/nesting/${header}: not a public header (move it to src/nesting/internal/ or list it in src/nesting/CMakeLists.txt)")
  endif()
endforeach()

foreach(header IN LISTS PUBLIC_HEADERS)
  set(path "${SOURCE_DIR}/src/nesting/${header}")
  if(NOT EXISTS "${path}")
    list(APPEND violations "src/nesting/${header}: listed as public but missing")
    continue()
  endif()
  read_lines("${path}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${include_internal}")
      list(APPEND violations "src/nesting/${header}:${number}: a public header includes an internal one")
    endif()
    if(line MATCHES "nest_detail")
      list(APPEND violations "src/nesting/${header}:${number}: a public header mentions nest_detail")
    endif()
  endforeach()
endforeach()

set(patterns "")
foreach(root src fuzz)
  foreach(extension h hpp c cc cpp inl)
    list(APPEND patterns "${SOURCE_DIR}/${root}/*.${extension}")
  endforeach()
endforeach()
file(GLOB_RECURSE outside RELATIVE "${SOURCE_DIR}" ${patterns})
foreach(file IN LISTS outside)
  if(file MATCHES "^src/nesting/" OR file MATCHES "^src/selfcheck/[^/]*\\.cpp$")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" mentions REGEX "nesting/internal/")
  if(NOT mentions)
    continue()
  endif()
  read_lines("${SOURCE_DIR}/${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${include_nesting_internal}")
      string(STRIP "${line}" line)
      list(APPEND violations "${file}:${number}: includes the nesting library's internals (${line})")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "The nesting library's internals show through its interface:\n${text}")
endif()
list(LENGTH PUBLIC_HEADERS count)
message(STATUS "nesting headers: ${count} public, none shows an internal")
