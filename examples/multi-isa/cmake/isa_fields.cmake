# Readers of the ISA table of the target (arch/<processor>/isas.cmake).

# tolva_width_fields(<width>): WD, WS (double and single width), VD, VF, VI,
# VI2 (vector types) of the width; W_LABEL, its name in messages ("128-bit",
# "scalable"); W_SCALABLE, whether its vectors have the CPU's length;
# LANEGEN_DP and LANEGEN_SP, the widths that lanegen gets for each precision.
macro(tolva_width_fields width)
  list(GET TOLVA_WIDTH_${width} 0 WD)
  list(GET TOLVA_WIDTH_${width} 1 WS)
  list(GET TOLVA_WIDTH_${width} 2 VD)
  list(GET TOLVA_WIDTH_${width} 3 VF)
  list(GET TOLVA_WIDTH_${width} 4 VI)
  list(GET TOLVA_WIDTH_${width} 5 VI2)
  # A scalable width's names carry x (hdrgen and vnamegen write it for the ISA
  # name sve, whatever the width text); it has no dispatchers, since selgen
  # reads widths as numbers, and lanegen takes only the sign of a number from
  # it, to choose the precision.
  if(WD STREQUAL "x")
    set(W_SCALABLE TRUE)
    set(W_LABEL "${width}")
    set(LANEGEN_DP 1)
    set(LANEGEN_SP -1)
  else()
    set(W_SCALABLE FALSE)
    set(W_LABEL "${width}-bit")
    set(LANEGEN_DP ${WD})
    set(LANEGEN_SP -${WS})
  endif()
endmacro()

# tolva_isa_fields(<isa>): the ISA's ISA_LETTER, ISA_FLAGS, ISA_CPU,
# ISA_MACRO, ISA_ENABLE (the macro that enables its part of the public header
# where the dispatchers need it), ISA_GUARD (the macro that guards that part),
# ISA_ID (its number, from 1, which the stubs return), ISA_WIDTH, and the
# fields of its width.
macro(tolva_isa_fields isa)
  list(GET TOLVA_ISA_${isa} 0 ISA_LETTER)
  list(GET TOLVA_ISA_${isa} 1 ISA_FLAGS)
  list(GET TOLVA_ISA_${isa} 2 ISA_CPU)
  list(GET TOLVA_ISA_${isa} 3 ISA_MACRO)
  string(TOUPPER "TOLVA_ENABLE_${isa}" ISA_ENABLE)
  # Number and width from the position in the width lists.
  set(ISA_ID 0)
  set(ISA_WIDTH "")
  foreach(_width IN LISTS TOLVA_WIDTHS)
    list(FIND TOLVA_ISAS_${_width} ${isa} _position)
    if(_position GREATER_EQUAL 0)
      math(EXPR ISA_ID "${ISA_ID} + ${_position} + 1")
      set(ISA_WIDTH ${_width})
      break()
    endif()
    list(LENGTH TOLVA_ISAS_${_width} _count)
    math(EXPR ISA_ID "${ISA_ID} + ${_count}")
  endforeach()
  if(NOT ISA_WIDTH)
    message(FATAL_ERROR "unknown ISA ${isa}")
  endif()
  tolva_width_fields(${ISA_WIDTH})
  # No dispatcher declares a scalable build's functions under other flags, and
  # hdrgen writes SVE's tuple types as the pair types only under the
  # compiler's own macro.
  if(W_SCALABLE)
    set(ISA_GUARD ${ISA_MACRO})
  else()
    set(ISA_GUARD ${ISA_ENABLE})
  endif()
endmacro()

# tolva_isa_compile_settings(<target> <isa> <generated folder>): what every
# source of an ISA's build is compiled with.
function(tolva_isa_compile_settings target isa folder)
  tolva_isa_fields(${isa})
  separate_arguments(flags UNIX_COMMAND "${ISA_FLAGS}")
  target_compile_options(${target} PRIVATE ${flags})
  target_compile_definitions(${target} PRIVATE TOLVA_WIDTH=${ISA_WIDTH} TOLVA_ISA_ID=${ISA_ID} TOLVA_ISA_NAME="${isa}")
  target_include_directories(${target} PRIVATE "${folder}" "${GENERATED}/include" "${GENERATED}/support" "${SRC}"
    "${TOLVA_ARCH_DIR}")
  add_dependencies(${target} public_header shared_generated)
endfunction()

# tolva_name_settings(<target> <isa>): how a report names the functions of the
# ISA's width: the names without ISA part (which dispatchers or aliases
# define), or the ISA build's own names where the width has no dispatchers;
# and the vector-ABI names of the ISA's letter.
function(tolva_name_settings target isa)
  tolva_isa_fields(${isa})
  if(W_SCALABLE)
    target_compile_definitions(${target} PRIVATE TOLVA_CALLED_ISA=${isa} TOLVA_ISA_SEPARATOR=_)
  else()
    target_compile_definitions(${target} PRIVATE TOLVA_CALLED_ISA= TOLVA_ISA_SEPARATOR=)
  endif()
  target_compile_definitions(${target} PRIVATE TOLVA_NAME_WD=${WD} TOLVA_NAME_WS=${WS} TOLVA_LETTER=${ISA_LETTER})
endfunction()
