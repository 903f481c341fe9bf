# Checks, at the end of every build, that each name the generated files
# promise is defined exactly once in the library that carries them
# (verify_symbols.cmake, with nm).
set(_promises_multi "")
foreach(width IN LISTS TOLVA_WIDTHS)
  tolva_width_fields(${width})
  if(NOT W_SCALABLE)
    list(APPEND _promises_multi "dispatch=${GENERATED}/dispatch/${width}/dispatch_table.h")
  endif()
  foreach(isa IN LISTS TOLVA_ISAS_${width})
    list(APPEND _promises_multi "declarations=${GENERATED}/include/parts/tolva_${isa}.h")
  endforeach()
endforeach()
foreach(isa IN LISTS TOLVA_VECTOR_ABI_ISAS)
  set(dir "${GENERATED}/vabi/${isa}")
  list(APPEND _promises_multi "vector-abi=${dir}/vabi_rename.h" "masked=${dir}/masked_dp.h" "masked=${dir}/masked_sp.h")
endforeach()
set(_promises_single "declarations=${GENERATED}/include/parts/tolva_${TOLVA_SINGLE_ISA}.h"
                     "aliases=${GENERATED}/single-isa/alias_dp.h" "aliases=${GENERATED}/single-isa/alias_sp.h")

set(_stamps "")
foreach(library tolva_example tolva_example_${TOLVA_SINGLE_ISA}_alias tolva_example_${TOLVA_SINGLE_ISA}_forward)
  if(library STREQUAL "tolva_example")
    set(promises ${_promises_multi})
  else()
    set(promises ${_promises_single})
  endif()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${library}.symbols-checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DLIBRARY=$<TARGET_FILE:${library}>" "-DSTAMP=${stamp}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_symbols.cmake" -- ${promises}
    DEPENDS ${library} "$<TARGET_FILE:${library}>" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_symbols.cmake"
    COMMENT "Checking the symbols of ${library}"
    VERBATIM)
  list(APPEND _stamps "${stamp}")
endforeach()
add_custom_target(check_symbols ALL DEPENDS ${_stamps})
