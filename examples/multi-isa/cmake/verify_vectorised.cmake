# cmake -DNM=<nm> -DLOOPS=<archive> -DPROGRAM=<executable> -DCALLS=<name>;... -DSTAMP=<file> -P verify_vectorised.cmake
# Fails unless the compiler turned the loops into calls of each vector-ABI
# function named in CALLS (the loops' archive refers to it, undefined) and the
# program defines each of them itself, from the example library, so that no
# other library (the C library's vector math) serves them.

cmake_minimum_required(VERSION 3.25)

function(symbols file options out)
  execute_process(COMMAND "${NM}" ${options} "${file}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${file}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

symbols("${LOOPS}" --undefined-only undefined)
symbols("${PROGRAM}" --defined-only defined)
get_filename_component(program "${PROGRAM}" NAME)
set(problems "")
foreach(call IN LISTS CALLS)
  if(NOT undefined MATCHES "U ${call}\n")
    list(APPEND problems "the loops do not call ${call}")
  endif()
  if(NOT defined MATCHES "[0-9a-f]+ [TW] ${call}\n")
    list(APPEND problems "${program} does not define ${call}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " problems)
  string(REGEX MATCHALL "U _ZGV[A-Za-z0-9_]+" called "${undefined}")
  list(JOIN called ", " called)
  message(FATAL_ERROR "${program}:\n  ${problems}\n  (the loops call: ${called})")
endif()
list(JOIN CALLS " and " calls)
message(STATUS "${program}: the vectorised loops call ${calls}, which the program defines")
file(WRITE "${STAMP}" "${CALLS}\n")
