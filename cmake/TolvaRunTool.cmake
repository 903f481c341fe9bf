# cmake -DOUTPUT=<file> -DSTAMP=<file> -P TolvaRunTool.cmake -- <command> <arg>...
# Runs the command and keeps what it printed as OUTPUT, then touches STAMP.
#  - The command writes into a temporary file of this run's own, in OUTPUT's
#    folder, which is renamed over OUTPUT: a reader, or another run of the
#    same rule at the same time, sees the previous file or the new one, whole.
#  - When the command fails, OUTPUT is left as it was and the run fails with
#    the command's own message and the reason.
#  - OUTPUT is not touched when its bytes are already those, so that nothing
#    that includes it is rebuilt; STAMP, the rule's output, tells the build
#    tool that the rule has run (Makefiles have no restat of their own).
#
# Included, the file only defines _tolva_why_not_run(), which the
# configure-time check of the tools shares.

cmake_minimum_required(VERSION 3.25)

# _tolva_why_not_run(<program> <status> <out>): why a run of <program> that
# ended with <status> (execute_process's RESULT_VARIABLE) did not run it to a
# status of its own, or "" when it did. execute_process gives the system's
# message in place of a status when the program could not be started. An
# executable for another machine is handed to /bin/sh by the system's exec
# fallback, so it only shows as a shell error: it is told by its ELF header,
# which differs from that of the cmake running here.
function(_tolva_why_not_run program status out)
  set(reason "")
  if(NOT status MATCHES "^[0-9]+$")
    set(reason "${status}")
  elseif(EXISTS "${program}" AND NOT IS_DIRECTORY "${program}")
    file(READ "${program}" header LIMIT 20 HEX)
    file(READ "${CMAKE_COMMAND}" native LIMIT 20 HEX)
    # Magic number, class and byte order (bytes 0-5); machine (bytes 18-19).
    string(SUBSTRING "${header}" 0 12 kind)
    string(SUBSTRING "${native}" 0 12 native_kind)
    string(SUBSTRING "${header}" 36 4 machine)
    string(SUBSTRING "${native}" 36 4 native_machine)
    if(kind MATCHES "^7f454c46" AND NOT "${kind}${machine}" STREQUAL "${native_kind}${native_machine}")
      set(reason "Exec format error, an executable for another kind of machine")
    endif()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()

set(command "")
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
list(GET command 0 program)

cmake_path(GET OUTPUT PARENT_PATH folder)
cmake_path(GET OUTPUT FILENAME name)
if(IS_DIRECTORY "${OUTPUT}")
  message(FATAL_ERROR "${OUTPUT} is a folder, where the rule would write what ${program} prints; it is left as it was.")
endif()
file(MAKE_DIRECTORY "${folder}")
# A hidden name of this run's own: string(RANDOM) is seeded from the system's
# random source in each process.
string(RANDOM LENGTH 16 tag)
set(temporary "${folder}/.${name}.${tag}.tmp")

execute_process(COMMAND ${command}
  OUTPUT_FILE "${temporary}"
  ERROR_VARIABLE diagnostics
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${temporary}")
  _tolva_why_not_run("${program}" "${status}" reason)
  if(reason)
    # What a shell made of a foreign executable is no message of the tool's.
    set(diagnostics "")
  else()
    set(reason "exit status ${status}")
  endif()
  # The tool's own message as it wrote it; message(FATAL_ERROR) rewraps text.
  string(STRIP "${diagnostics}" diagnostics)
  if(diagnostics)
    message(NOTICE "${diagnostics}")
  endif()
  message(FATAL_ERROR "${program} failed: ${reason}; ${OUTPUT} is left as it was.")
endif()

set(unchanged FALSE)
if(EXISTS "${OUTPUT}")
  file(SHA256 "${OUTPUT}" previous)
  file(SHA256 "${temporary}" current)
  if(previous STREQUAL current)
    set(unchanged TRUE)
  endif()
endif()
if(unchanged)
  file(REMOVE "${temporary}")
else()
  # On Windows a file that another process holds open without delete
  # sharing cannot be replaced; CMake retries a while, then gives up.
  file(RENAME "${temporary}" "${OUTPUT}" RESULT renamed)
  if(NOT renamed EQUAL 0)
    file(REMOVE "${temporary}")
    message(FATAL_ERROR "${OUTPUT} cannot be replaced (${renamed}); it is left as it was. On Windows, another "
                        "process may hold it open.")
  endif()
endif()

cmake_path(GET STAMP PARENT_PATH stamp_folder)
file(MAKE_DIRECTORY "${stamp_folder}")
file(TOUCH "${STAMP}")
