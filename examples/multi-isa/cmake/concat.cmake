# cmake -DOUTPUT=<file> -P concat.cmake -- <file>...
# Writes the files one after another into OUTPUT, touching it only when its
# content changes.

cmake_minimum_required(VERSION 3.25)
set(content "")
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    file(READ "${CMAKE_ARGV${i}}" part)
    string(APPEND content "${part}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${content}" @ONLY)
