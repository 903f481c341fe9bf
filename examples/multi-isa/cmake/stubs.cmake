# tolva_stubs(OUTPUT <file> FROM <declarations|masked> INPUT <generated file>):
# stub definitions of the functions that a generated file names
# (make_stubs.cmake). The lanes of a vector result are doubles for the double
# types, int32 for the integer vectors, floats otherwise.
set(_TOLVA_DOUBLE_TYPES vdouble)
set(_TOLVA_INT_TYPES vint vint2)
foreach(_width IN LISTS TOLVA_WIDTHS)
  tolva_width_fields(${_width})
  list(APPEND _TOLVA_DOUBLE_TYPES ${VD} Tolva_${VD}_2)
  list(APPEND _TOLVA_INT_TYPES ${VI} ${VI2})
endforeach()

function(tolva_stubs)
  cmake_parse_arguments(PARSE_ARGV 0 STUBS "" "OUTPUT;FROM;INPUT" "")
  add_custom_command(OUTPUT "${STUBS_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${STUBS_OUTPUT}" "-DFROM=${STUBS_FROM}" "-DINPUT=${STUBS_INPUT}"
            "-DDOUBLE_TYPES=${_TOLVA_DOUBLE_TYPES}" "-DINT_TYPES=${_TOLVA_INT_TYPES}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/make_stubs.cmake"
    DEPENDS "${STUBS_INPUT}" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/make_stubs.cmake"
    COMMENT "Writing stubs for ${STUBS_INPUT}"
    VERBATIM)
endfunction()
