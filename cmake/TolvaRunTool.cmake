# cmake -DTOOL=<path> -DOUTPUT=<file> -P TolvaRunTool.cmake -- <arg>...
# Runs the tool and keeps what it printed as OUTPUT: only when the tool
# succeeded, and without touching OUTPUT when its bytes are already those.

cmake_minimum_required(VERSION 3.25)

set(args "")
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND args "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()

set(partial "${OUTPUT}.partial")
execute_process(COMMAND "${TOOL}" ${args}
  OUTPUT_FILE "${partial}"
  ERROR_VARIABLE diagnostics
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "${TOOL} failed (status ${status}), ${OUTPUT} not written:\n${diagnostics}")
endif()
file(COPY_FILE "${partial}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${partial}")
