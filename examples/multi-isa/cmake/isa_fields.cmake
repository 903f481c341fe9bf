# Readers of the tables in isas.cmake.

# tolva_width_fields(<bits>): WD, WS (double and single width), VD, VF, VI,
# VI2 (vector types) of the width.
macro(tolva_width_fields bits)
  list(GET TOLVA_WIDTH_${bits} 0 WD)
  list(GET TOLVA_WIDTH_${bits} 1 WS)
  list(GET TOLVA_WIDTH_${bits} 2 VD)
  list(GET TOLVA_WIDTH_${bits} 3 VF)
  list(GET TOLVA_WIDTH_${bits} 4 VI)
  list(GET TOLVA_WIDTH_${bits} 5 VI2)
endmacro()

# tolva_isa_fields(<isa>): the ISA's ISA_LETTER, ISA_FLAGS, ISA_CPU,
# ISA_MACRO, ISA_ENABLE (the macro that enables its part of the public
# header), ISA_ID (its number, from 1, which the stubs return), ISA_BITS,
# and the fields of its width.
macro(tolva_isa_fields isa)
  list(GET TOLVA_ISA_${isa} 0 ISA_LETTER)
  list(GET TOLVA_ISA_${isa} 1 ISA_FLAGS)
  list(GET TOLVA_ISA_${isa} 2 ISA_CPU)
  list(GET TOLVA_ISA_${isa} 3 ISA_MACRO)
  string(TOUPPER "TOLVA_ENABLE_${isa}" ISA_ENABLE)
  # Number and width from the position in the width lists.
  set(ISA_ID 0)
  set(ISA_BITS "")
  foreach(_bits IN LISTS TOLVA_WIDTHS)
    list(FIND TOLVA_ISAS_${_bits} ${isa} _position)
    if(_position GREATER_EQUAL 0)
      math(EXPR ISA_ID "${ISA_ID} + ${_position} + 1")
      set(ISA_BITS ${_bits})
      break()
    endif()
    list(LENGTH TOLVA_ISAS_${_bits} _count)
    math(EXPR ISA_ID "${ISA_ID} + ${_count}")
  endforeach()
  if(NOT ISA_BITS)
    message(FATAL_ERROR "unknown ISA ${isa}")
  endif()
  tolva_width_fields(${ISA_BITS})
endmacro()

# tolva_first_vector_abi_isa(<bits> <out>): the first vector-ABI build of the width.
function(tolva_first_vector_abi_isa bits out)
  foreach(isa IN LISTS TOLVA_VECTOR_ABI_ISAS)
    tolva_isa_fields(${isa})
    if(ISA_BITS EQUAL bits)
      set(${out} ${isa} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no vector-ABI build of width ${bits}")
endfunction()

# tolva_isa_compile_settings(<target> <isa> <generated folder>): what every
# source of an ISA's build is compiled with.
function(tolva_isa_compile_settings target isa folder)
  tolva_isa_fields(${isa})
  separate_arguments(flags UNIX_COMMAND "${ISA_FLAGS}")
  target_compile_options(${target} PRIVATE ${flags})
  target_compile_definitions(${target} PRIVATE TOLVA_BITS=${ISA_BITS} TOLVA_ISA_ID=${ISA_ID} TOLVA_ISA_NAME="${isa}")
  target_include_directories(${target} PRIVATE "${folder}" "${GENERATED}/include" "${GENERATED}/support" "${SRC}")
  add_dependencies(${target} public_header shared_generated)
endfunction()
