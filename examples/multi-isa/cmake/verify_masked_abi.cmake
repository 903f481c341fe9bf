# cmake -DLETTER=<letter> -DLIBRARY=<dump> -DREFERENCE=<dump> -DLABEL=<text> -DSTAMP=<file> -P verify_masked_abi.cmake
#
# Fails unless each masked function of the library's vector-ABI build (the
# letter's functions in LIBRARY) that has a gcc clone of the same shape in
# REFERENCE (masked_reference.c: _ZGV...M..._tolva_reference_<name> beside
# the library's _ZGV...M..._<name>) takes its parameters in the registers, and
# with the sizes, in which that clone takes them: the calling convention of a
# caller of the vector ABI, mask included. Both files are gcc's RTL expansion
# dumps (-fdump-rtl-expand), which give, at the head of every function, the
# hard register that each parameter arrives in.

cmake_minimum_required(VERSION 3.25)

# Bytes of an RTL machine mode: QI HI SI DI TI OI XI, the floating SF DF, and
# vectors V<lanes><mode>.
function(mode_bytes mode out)
  set(bytes_QI 1)
  set(bytes_HI 2)
  set(bytes_HF 2)
  set(bytes_SI 4)
  set(bytes_SF 4)
  set(bytes_DI 8)
  set(bytes_DF 8)
  set(bytes_TI 16)
  set(bytes_OI 32)
  set(bytes_XI 64)
  set(lanes 1)
  set(lane ${mode})
  if(mode MATCHES "^V([0-9]+)([A-Z]+)$")
    set(lanes ${CMAKE_MATCH_1})
    set(lane ${CMAKE_MATCH_2})
  endif()
  if(DEFINED bytes_${lane})
    math(EXPR bytes "${lanes} * ${bytes_${lane}}")
  else()
    set(bytes "${mode}")  # compared as it is written
  endif()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# read_parameters(<dump> <prefix>): <prefix>_functions, the functions of the
# dump, and <prefix>_<function>, its parameters as register:bytes, in order.
macro(read_parameters dump prefix)
  file(STRINGS "${dump}" _lines
       REGEX "^;; Function |NOTE_INSN_FUNCTION_BEG|^ *\\(reg:[A-Z0-9]+ [0-9]+ [a-z0-9]+ \\[ [^]]+ \\]\\)")
  set(${prefix}_functions "")
  set(_function "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^;; Function [^ ]+ \\(([^,]+),")
      set(_function "${CMAKE_MATCH_1}")
      list(APPEND ${prefix}_functions "${_function}")
      set(${prefix}_${_function} "")
    elseif(_line MATCHES "NOTE_INSN_FUNCTION_BEG")
      set(_function "")  # the parameters are all taken by then
    elseif(_function AND _line MATCHES "\\(reg:([A-Z0-9]+) [0-9]+ ([a-z0-9]+) \\[")
      mode_bytes(${CMAKE_MATCH_1} _bytes)
      list(APPEND ${prefix}_${_function} "${CMAKE_MATCH_2}:${_bytes}")
    endif()
  endforeach()
endmacro()

read_parameters("${LIBRARY}" library)
read_parameters("${REFERENCE}" reference)

set(problems "")
set(compared "")
set(mask_registers "")
foreach(function IN LISTS library_functions)
  if(NOT function MATCHES "^(_ZGV${LETTER}M[0-9]+[a-z0-9]*)_(.+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_2}")
  set(clone "${CMAKE_MATCH_1}_tolva_reference_${name}")
  if(NOT clone IN_LIST reference_functions)
    continue()
  endif()
  list(APPEND compared ${name})
  list(JOIN library_${function} " " ours)
  list(JOIN reference_${clone} " " gccs)
  if(NOT ours STREQUAL gccs)
    list(APPEND problems "${function} takes (${ours}) where gcc's ${clone} takes (${gccs})")
  endif()
  # The mask comes last.
  list(GET reference_${clone} -1 mask)
  string(REGEX REPLACE ":.*" "" mask "${mask}")
  list(APPEND mask_registers ${mask})
endforeach()

# Each reference must meet a function of the build: one that did not (gcc made
# no clone of the build's width, or the build lacks the function) is not
# checked, which must not pass unseen.
foreach(function IN LISTS reference_functions)
  if(NOT function MATCHES "^tolva_reference_(.+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(NOT name IN_LIST compared)
    list(APPEND problems "no masked function _ZGV${LETTER}M..._${name} of the build meets a gcc clone of ${function}")
  endif()
endforeach()
list(LENGTH compared checked)

if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "${LABEL}:\n  ${problems}")
endif()
list(REMOVE_DUPLICATES mask_registers)
list(JOIN mask_registers ", " mask_registers)
message(STATUS "${LABEL}: its ${checked} masked functions of the shapes that gcc clones take their arguments and "
               "mask in the registers of gcc's own inbranch clones (the mask in ${mask_registers})")
file(WRITE "${STAMP}" "${checked}\n")
