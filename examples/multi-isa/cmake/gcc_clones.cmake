# gcc's own masked clones (src/masked_reference.c) beside the library's masked
# vector-ABI functions: the report compares what they return and store, lane
# by lane, and the build compares the registers in which they take their
# arguments and mask, for every vector-ABI build, even one that this CPU
# cannot run (verify_masked_abi.cmake, over gcc's RTL dumps of both).
# TOLVA_GCC_CLONES tells whether there are clones: gcc makes them, and makes
# none of scalable vectors. Under another compiler the report checks the
# masked functions against the layout of the vector ABI alone.
set(TOLVA_GCC_CLONES FALSE)
if(NOT CMAKE_C_COMPILER_ID STREQUAL "GNU")
  message(STATUS "gcc's own masked clones need gcc; ${CMAKE_C_COMPILER_ID} builds none to compare with")
  return()
endif()
set(TOLVA_GCC_CLONES TRUE)

# _tolva_rtl_dump(<target> <out>): gcc writes the RTL expansion of the
# target's one source into <out> (a file per configuration).
set(_rtl_dumps "${CMAKE_CURRENT_BINARY_DIR}/rtl")
file(MAKE_DIRECTORY "${_rtl_dumps}")
function(_tolva_rtl_dump target out)
  set(dump "${_rtl_dumps}/${target}-$<CONFIG>.expand")
  target_compile_options(${target} PRIVATE "-fdump-rtl-expand=${dump}")
  set(${out} "${dump}" PARENT_SCOPE)
endfunction()

add_library(masked_reference OBJECT src/masked_reference.c)
target_compile_options(masked_reference PRIVATE -fopenmp-simd)
target_compile_definitions(masked_reference
  PRIVATE TOLVA_GCC_CLONES_MIXED_SIZES=$<BOOL:${TOLVA_GCC_CLONES_MIXED_SIZES}>)
_tolva_rtl_dump(masked_reference _reference_dump)

set(_stamps "")
foreach(isa IN LISTS TOLVA_VECTOR_ABI_ISAS)
  tolva_isa_fields(${isa})
  if(W_SCALABLE)
    continue()
  endif()
  _tolva_rtl_dump(vabi_${isa} dump)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/vabi_${isa}.masked-abi-checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -DLETTER=${ISA_LETTER} "-DLIBRARY=${dump}" "-DREFERENCE=${_reference_dump}"
            -DLABEL=vabi_${isa} "-DSTAMP=${stamp}" -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_masked_abi.cmake"
    DEPENDS vabi_${isa} masked_reference "$<TARGET_OBJECTS:vabi_${isa}>" "$<TARGET_OBJECTS:masked_reference>"
            "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_masked_abi.cmake"
    COMMENT "Comparing the masked functions of vabi_${isa} with gcc's own clones"
    VERBATIM)
  list(APPEND _stamps "${stamp}")
endforeach()
add_custom_target(check_masked_abi ALL DEPENDS ${_stamps})
