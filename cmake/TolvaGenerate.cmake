# Build rules that run the Tolva tools. Each tool prints to standard output;
# these rules write the file themselves, only when the tool succeeded (a failed
# run leaves no empty or cut file behind) and only when the bytes changed (so
# that a rebuilt tool that prints the same text rebuilds nothing downstream).
# Every rule depends on its tool, so upgrading a tool regenerates its outputs.
#
# When cross-compiling, set TOLVA_HOST_TOOLS_DIR to the bin/ folder of a
# build of the tools for the build host; the rules then run those.
#
#   tolva_generate(OUTPUT <file> TOOL <tool> ARGS <arg>... [DEPENDS <file>...])
#     The general form: <tool> is hdrgen, selgen, vnamegen, lanegen, fwdgen or
#     kwtag; a relative OUTPUT is in the current binary folder.
#
# One wrapper per kind of file, with the tools' arguments by name:
#   tolva_rename_header(OUTPUT <file> PREFIX <atr prefix> DP_WIDTH <n> SP_WIDTH <n> [ISA <isa>])
#   tolva_prototype_header(OUTPUT <file> PREFIX <p> DP_WIDTH <n> SP_WIDTH <n> VDOUBLE <t> VFLOAT <t>
#                          VINT <t> VINT2 <t> MACRO <macro> [ISA <isa>])
#   tolva_dispatch_table(OUTPUT <file> DP_WIDTH <n> SP_WIDTH <n> VDOUBLE <t> VFLOAT <t> VINT <t> ISAS <isa>...)
#   tolva_vector_abi_header(OUTPUT <file> ISA <isa> MANGLED_ISA <letter> DP_WIDTH <n> SP_WIDTH <n>)
#   tolva_masked_functions(OUTPUT <file> ISA <isa> MANGLED_ISA <letter> WIDTH <n>)   (negative: single)
#   tolva_aliases(OUTPUT <file> WIDTH <n> FP_TYPE <t> INT_TYPE <t> MANGLED_ISA <letter> EXTENSION <isa>)
#   tolva_keyword_suffix(OUTPUT <file> INPUT <source> KEYWORDS <file> SUFFIX <text>)

include_guard(GLOBAL)

set(_TOLVA_RUN_TOOL "${CMAKE_CURRENT_LIST_DIR}/TolvaRunTool.cmake")
set(TOLVA_HOST_TOOLS_DIR "" CACHE PATH "bin/ folder of the Tolva tools built for the build host (cross-compiling)")

function(tolva_generate)
  cmake_parse_arguments(PARSE_ARGV 0 GEN "" "OUTPUT;TOOL" "ARGS;DEPENDS")
  if(NOT GEN_OUTPUT OR NOT GEN_TOOL)
    message(FATAL_ERROR "tolva_generate: OUTPUT and TOOL are required")
  endif()
  if(NOT GEN_TOOL MATCHES "^(hdrgen|selgen|vnamegen|lanegen|fwdgen|kwtag)$")
    message(FATAL_ERROR "tolva_generate: unknown tool '${GEN_TOOL}'")
  endif()
  # A CMake list cannot carry empty elements to the command line.
  foreach(arg IN LISTS GEN_ARGS)
    if(arg STREQUAL "")
      message(FATAL_ERROR "tolva_generate(${GEN_OUTPUT}): an empty argument for ${GEN_TOOL} cannot be passed "
                          "(hdrgen takes \"-\" for an empty prefix)")
    endif()
  endforeach()

  if(TOLVA_HOST_TOOLS_DIR)
    set(tool "${TOLVA_HOST_TOOLS_DIR}/${GEN_TOOL}")
    set(tool_dependency "${tool}")
  else()
    set(tool "$<TARGET_FILE:Tolva::${GEN_TOOL}>")
    set(tool_dependency Tolva::${GEN_TOOL} "${tool}")
  endif()
  cmake_path(ABSOLUTE_PATH GEN_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" OUTPUT_VARIABLE output)

  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DTOOL=${tool}" "-DOUTPUT=${output}" -P "${_TOLVA_RUN_TOOL}" -- ${GEN_ARGS}
    DEPENDS ${tool_dependency} ${GEN_DEPENDS} "${_TOLVA_RUN_TOOL}"
    COMMENT "Generating ${GEN_OUTPUT} (${GEN_TOOL})"
    VERBATIM)
endfunction()

# Parses the named arguments of a wrapper and fails on any that is missing.
macro(_tolva_parse_required wrapper options one_value multi_value required)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "${options}" "${one_value}" "${multi_value}")
  foreach(name IN ITEMS OUTPUT ${required})
    if(NOT DEFINED ARG_${name})
      message(FATAL_ERROR "${wrapper}: ${name} is required")
    endif()
  endforeach()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${wrapper}: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
endmacro()

function(tolva_rename_header)
  _tolva_parse_required(tolva_rename_header "" "OUTPUT;PREFIX;DP_WIDTH;SP_WIDTH;ISA" "" "PREFIX;DP_WIDTH;SP_WIDTH")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TOOL hdrgen ARGS ${ARG_PREFIX} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_ISA})
endfunction()

function(tolva_prototype_header)
  _tolva_parse_required(tolva_prototype_header ""
    "OUTPUT;PREFIX;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;VINT2;MACRO;ISA" ""
    "PREFIX;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;VINT2;MACRO")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TOOL hdrgen
    ARGS ${ARG_PREFIX} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_VDOUBLE} ${ARG_VFLOAT} ${ARG_VINT} ${ARG_VINT2}
         ${ARG_MACRO} ${ARG_ISA})
endfunction()

function(tolva_dispatch_table)
  _tolva_parse_required(tolva_dispatch_table "" "OUTPUT;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT" "ISAS"
    "DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;ISAS")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TOOL selgen
    ARGS ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_VDOUBLE} ${ARG_VFLOAT} ${ARG_VINT} ${ARG_ISAS})
endfunction()

function(tolva_vector_abi_header)
  _tolva_parse_required(tolva_vector_abi_header "" "OUTPUT;ISA;MANGLED_ISA;DP_WIDTH;SP_WIDTH" ""
    "ISA;MANGLED_ISA;DP_WIDTH;SP_WIDTH")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TOOL vnamegen
    ARGS ${ARG_ISA} ${ARG_MANGLED_ISA} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH})
endfunction()

function(tolva_masked_functions)
  _tolva_parse_required(tolva_masked_functions "" "OUTPUT;ISA;MANGLED_ISA;WIDTH" "" "ISA;MANGLED_ISA;WIDTH")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TOOL lanegen ARGS ${ARG_ISA} ${ARG_MANGLED_ISA} ${ARG_WIDTH})
endfunction()

function(tolva_aliases)
  _tolva_parse_required(tolva_aliases "" "OUTPUT;WIDTH;FP_TYPE;INT_TYPE;MANGLED_ISA;EXTENSION" ""
    "WIDTH;FP_TYPE;INT_TYPE;MANGLED_ISA;EXTENSION")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TOOL fwdgen
    ARGS ${ARG_WIDTH} ${ARG_FP_TYPE} ${ARG_INT_TYPE} ${ARG_MANGLED_ISA} ${ARG_EXTENSION})
endfunction()

function(tolva_keyword_suffix)
  _tolva_parse_required(tolva_keyword_suffix "" "OUTPUT;INPUT;KEYWORDS;SUFFIX" "" "INPUT;KEYWORDS;SUFFIX")
  cmake_path(ABSOLUTE_PATH ARG_INPUT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE input)
  cmake_path(ABSOLUTE_PATH ARG_KEYWORDS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE keywords)
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TOOL kwtag ARGS "${input}" "${keywords}" ${ARG_SUFFIX}
    DEPENDS "${input}" "${keywords}")
endfunction()
