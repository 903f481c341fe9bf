# Build rules that run the Tolva tools. Each tool prints to standard output;
# the rules write the file themselves (TolvaRunTool.cmake): through a
# temporary file of each run's own that is renamed over the output, only when
# the tool succeeded (a failed run leaves the previous file, byte for byte)
# and only when the bytes changed (so that a rebuilt tool that prints the same
# text rebuilds nothing downstream). The output of each rule is a stamp file,
# the generated file is its byproduct: so the rule settles under every
# generator, Makefiles included, after it has left an unchanged file alone.
# Every rule depends on its tool, so upgrading a tool regenerates its outputs.
#
# When cross-compiling, set TOLVA_HOST_TOOLS_DIR to the bin/ folder of a
# build of the tools for the build host; the rules then run those. Before the
# first rule, configuration checks that each tool the rules will run starts
# on this machine.
#
# Which target runs a rule:
#  - without TARGET, the one target of the current directory that lists the
#    generated file among its sources (found at the end of the directory);
#    configuration fails when no target or several targets list it;
#  - with TARGET <name>, the target <name>: an existing target, or else a
#    custom target of that name, built by default, that the first rule naming
#    it creates. Generated files that several targets use belong to such a
#    target; the targets that use them depend on it (add_dependencies) and may
#    list them among their sources.
#
#   tolva_generate(OUTPUT <file> TOOL <tool> ARGS <arg>... [DEPENDS <file>...] [TARGET <name>])
#     The general form: <tool> is one of TOLVA_GENERATORS (hdrgen, selgen,
#     vnamegen, lanegen, fwdgen, declgen) or kwtag; a relative OUTPUT is in
#     the current binary folder.
#
# One wrapper per kind of file, with the tools' arguments by name (each also
# takes TARGET <name>):
#   tolva_rename_header(OUTPUT <file> PREFIX <atr prefix> DP_WIDTH <n> SP_WIDTH <n> [ISA <isa>])
#   tolva_prototype_header(OUTPUT <file> PREFIX <p> DP_WIDTH <n> SP_WIDTH <n> VDOUBLE <t> VFLOAT <t>
#                          VINT <t> VINT2 <t> MACRO <macro> [ISA <isa>])
#   tolva_dispatch_table(OUTPUT <file> DP_WIDTH <n> SP_WIDTH <n> VDOUBLE <t> VFLOAT <t> VINT <t> ISAS <isa>...)
#   tolva_vector_abi_header(OUTPUT <file> ISA <isa> MANGLED_ISA <letter> DP_WIDTH <n> SP_WIDTH <n>)
#   tolva_masked_functions(OUTPUT <file> ISA <isa> MANGLED_ISA <letter> WIDTH <n>)   (negative: single)
#   tolva_aliases(OUTPUT <file> WIDTH <n> FP_TYPE <t> INT_TYPE <t> MANGLED_ISA <letter> EXTENSION <isa>)
#   tolva_declarations_header(OUTPUT <file> BUILDS <letter> <DP width> <SP width> [<letter> <DP width> <SP width>...])
#   tolva_keyword_suffix(OUTPUT <file> INPUT <source> KEYWORDS <file> SUFFIX <text>)
#
# And the public header from its parts, joined byte for byte:
#   tolva_concatenate(OUTPUT <file> INPUTS <file>... [TARGET <name>])

include_guard(GLOBAL)

set(_TOLVA_RUN_TOOL "${CMAKE_CURRENT_LIST_DIR}/TolvaRunTool.cmake")
include("${_TOLVA_RUN_TOOL}")
# TOLVA_GENERATORS: the generators, as generators.def lists them, one entry
# a line: the file the tools are built from, which the package installs
# beside this one.
foreach(_tolva_list IN ITEMS "${CMAKE_CURRENT_LIST_DIR}/generators.def"
                             "${CMAKE_CURRENT_LIST_DIR}/../generators/generators.def")
  if(EXISTS "${_tolva_list}")
    file(STRINGS "${_tolva_list}" TOLVA_GENERATORS REGEX "^TOLVA_GENERATOR\\([a-z]+\\)$")
    list(TRANSFORM TOLVA_GENERATORS REPLACE "^TOLVA_GENERATOR\\(([a-z]+)\\)$" "\\1")
    break()
  endif()
endforeach()
if(NOT TOLVA_GENERATORS)
  message(FATAL_ERROR "Tolva: no list of generators (generators.def) beside ${CMAKE_CURRENT_LIST_FILE}")
endif()
set(_TOLVA_TOOLS ${TOLVA_GENERATORS} kwtag)
set(TOLVA_HOST_TOOLS_DIR "" CACHE PATH "bin/ folder of the Tolva tools built for the build host (cross-compiling)")

# _tolva_check_tool(<tool>): stops configuration unless <tool>, as the rules
# will run it, starts on this machine: run with no arguments, it prints its
# usage text (which names the path it was run as) and exits with status 255.
# Tools that this project builds itself are built before they run.
function(_tolva_check_tool tool)
  if(TOLVA_HOST_TOOLS_DIR)
    set(path "${TOLVA_HOST_TOOLS_DIR}/${tool}")
    set(advice "TOLVA_HOST_TOOLS_DIR must be the bin/ folder of a build of the Tolva tools for this machine.")
  else()
    get_target_property(imported Tolva::${tool} IMPORTED)
    if(NOT imported)
      return()
    endif()
    get_target_property(path Tolva::${tool} LOCATION)
    string(CONCAT advice "When cross-compiling, set TOLVA_HOST_TOOLS_DIR to the bin/ folder of a build of the "
                         "Tolva tools for this machine.")
  endif()
  execute_process(COMMAND "${path}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE usage TIMEOUT 60)
  _tolva_why_not_run("${path}" "${status}" reason)
  if(NOT reason)
    string(FIND "${usage}" "${path} <" usage_at)
    if(status EQUAL 255 AND usage_at GREATER_EQUAL 0)
      return()
    endif()
    string(STRIP "${usage}" usage)
    string(CONCAT reason "run with no arguments, it did not print its usage text and exit with status 255 "
                         "(exit status ${status}: ${usage})")
  endif()
  message(FATAL_ERROR "Tolva: ${tool} cannot run on this machine: ${path}: ${reason}.\n${advice}")
endfunction()

function(_tolva_check_tools)
  get_property(checked GLOBAL PROPERTY _TOLVA_TOOLS_CHECKED)
  if(NOT checked)
    foreach(tool IN LISTS _TOLVA_TOOLS)
      _tolva_check_tool(${tool})
    endforeach()
    set_property(GLOBAL PROPERTY _TOLVA_TOOLS_CHECKED TRUE)
  endif()
endfunction()

# _tolva_add_rule(<caller> <output> <comment> COMMAND <command>... [DEPENDS <file>...] [TARGET <name>]):
# the rule that keeps what <command> prints as <output> (absolute).
function(_tolva_add_rule caller output comment)
  cmake_parse_arguments(PARSE_ARGV 3 RULE "" "TARGET" "COMMAND;DEPENDS")
  # The stamp's name need only be unique in this binary folder.
  string(SHA1 key "${output}")
  string(SUBSTRING "${key}" 0 12 key)
  cmake_path(GET output FILENAME name)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/TolvaGenerate/${name}.${key}.stamp")
  # A file that an earlier rule of the same target generates is reached
  # through that rule's stamp: Makefiles know no rule for a byproduct. The
  # other generated files it reads are checked once every rule has a target.
  set(depends "")
  set(reads "")
  foreach(file IN LISTS RULE_DEPENDS)
    get_property(generated GLOBAL PROPERTY "_TOLVA_STAMP ${file}" SET)
    get_property(producer GLOBAL PROPERTY "_TOLVA_OWNER ${file}")
    if(RULE_TARGET AND producer STREQUAL RULE_TARGET)
      get_property(file GLOBAL PROPERTY "_TOLVA_STAMP ${file}")
    elseif(generated)
      list(APPEND reads "${file}")
    endif()
    list(APPEND depends "${file}")
  endforeach()
  set_property(GLOBAL PROPERTY "_TOLVA_OWNER ${output}" "${RULE_TARGET}")
  set_property(GLOBAL PROPERTY "_TOLVA_STAMP ${output}" "${stamp}")
  set_property(GLOBAL PROPERTY "_TOLVA_READS ${output}" "${reads}")
  get_property(scheduled DIRECTORY PROPERTY _TOLVA_RULES SET)
  if(NOT scheduled)
    cmake_language(DEFER CALL _tolva_finish_rules)
  endif()
  set_property(DIRECTORY APPEND PROPERTY _TOLVA_RULES "${output}")
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DSTAMP=${stamp}" -P "${_TOLVA_RUN_TOOL}" -- ${RULE_COMMAND}
    DEPENDS ${depends} "${_TOLVA_RUN_TOOL}"
    COMMENT "${comment}"
    VERBATIM)
  if(RULE_TARGET)
    if(NOT TARGET ${RULE_TARGET})
      add_custom_target(${RULE_TARGET} ALL)
    endif()
    target_sources(${RULE_TARGET} PRIVATE "${stamp}")
  else()
    set_property(DIRECTORY APPEND PROPERTY _TOLVA_PENDING_RULES "${caller}|${output}|${stamp}")
  endif()
endfunction()

# At the end of a directory: each rule without TARGET goes to the one target
# of the directory that lists its output. Under Makefile generators every
# target that lists an output runs its own copy of the rule, so an output
# listed by several targets needs an owner that they depend on.
function(_tolva_attach_pending_rules)
  get_property(rules DIRECTORY PROPERTY _TOLVA_PENDING_RULES)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" rule "${rule}")
    list(GET rule 0 caller)
    list(GET rule 1 output)
    list(GET rule 2 stamp)
    set(users "")
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE in_source)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE OUTPUT_VARIABLE in_binary)
        if(in_source STREQUAL output OR in_binary STREQUAL output)
          list(APPEND users ${target})
          break()
        endif()
      endforeach()
    endforeach()
    list(LENGTH users count)
    if(count EQUAL 1)
      target_sources(${users} PRIVATE "${stamp}")
      set_property(GLOBAL PROPERTY "_TOLVA_OWNER ${output}" "${users}")
    elseif(count EQUAL 0)
      message(FATAL_ERROR "${caller}(${output}): no target of this directory lists the file among its sources; "
                          "list it in the target that uses it, or give the rule TARGET <name>")
    else()
      list(JOIN users ", " users)
      message(FATAL_ERROR "${caller}(${output}): the file is a source of several targets (${users}); give the rule "
                          "TARGET <name>, a target of its own that builds it once, and make those targets depend on "
                          "it with add_dependencies()")
    endif()
  endforeach()
endfunction()

# A rule that reads a file which another rule of its target generates can
# reach it only through that rule's stamp, which needs both in one TARGET.
function(_tolva_finish_rules)
  _tolva_attach_pending_rules()
  get_property(outputs DIRECTORY PROPERTY _TOLVA_RULES)
  foreach(output IN LISTS outputs)
    get_property(owner GLOBAL PROPERTY "_TOLVA_OWNER ${output}")
    get_property(reads GLOBAL PROPERTY "_TOLVA_READS ${output}")
    foreach(input IN LISTS reads)
      get_property(producer GLOBAL PROPERTY "_TOLVA_OWNER ${input}")
      if(producer STREQUAL owner)
        message(FATAL_ERROR "${output} is made from ${input}, which a rule of the same target (${owner}) "
                            "generates; give both rules TARGET <name>")
      endif()
    endforeach()
  endforeach()
endfunction()

# Parses the named arguments of a rule (each also takes TARGET <name>) and fails
# on any that is missing or unknown.
macro(_tolva_parse_required wrapper options one_value multi_value required)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "${options}" "${one_value};TARGET" "${multi_value}")
  foreach(name IN ITEMS OUTPUT ${required})
    if(NOT DEFINED ARG_${name})
      message(FATAL_ERROR "${wrapper}: ${name} is required")
    endif()
  endforeach()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${wrapper}: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
endmacro()

function(tolva_generate)
  _tolva_parse_required(tolva_generate "" "OUTPUT;TOOL" "ARGS;DEPENDS" "TOOL")
  if(NOT ARG_TOOL IN_LIST _TOLVA_TOOLS)
    message(FATAL_ERROR "tolva_generate: unknown tool '${ARG_TOOL}'")
  endif()
  # A CMake list cannot carry empty elements to the command line.
  foreach(arg IN LISTS ARG_ARGS)
    if(arg STREQUAL "")
      message(FATAL_ERROR "tolva_generate(${ARG_OUTPUT}): an empty argument for ${ARG_TOOL} cannot be passed "
                          "(hdrgen takes \"-\" for an empty prefix)")
    endif()
  endforeach()
  _tolva_check_tools()

  if(TOLVA_HOST_TOOLS_DIR)
    set(tool "${TOLVA_HOST_TOOLS_DIR}/${ARG_TOOL}")
    set(tool_dependency "${tool}")
  else()
    set(tool "$<TARGET_FILE:Tolva::${ARG_TOOL}>")
    set(tool_dependency Tolva::${ARG_TOOL} "${tool}")
  endif()
  cmake_path(ABSOLUTE_PATH ARG_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE OUTPUT_VARIABLE output)
  _tolva_add_rule(tolva_generate "${output}" "Generating ${ARG_OUTPUT} (${ARG_TOOL})"
    COMMAND "${tool}" ${ARG_ARGS}
    DEPENDS ${tool_dependency} ${ARG_DEPENDS}
    TARGET ${ARG_TARGET})
endfunction()

function(tolva_concatenate)
  _tolva_parse_required(tolva_concatenate "" "OUTPUT" "INPUTS" "INPUTS")
  cmake_path(ABSOLUTE_PATH ARG_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE OUTPUT_VARIABLE output)
  set(inputs "")
  foreach(input IN LISTS ARG_INPUTS)
    cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND inputs "${input}")
  endforeach()
  _tolva_add_rule(tolva_concatenate "${output}" "Joining ${ARG_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E cat ${inputs}
    DEPENDS ${inputs}
    TARGET ${ARG_TARGET})
endfunction()

function(tolva_rename_header)
  _tolva_parse_required(tolva_rename_header "" "OUTPUT;PREFIX;DP_WIDTH;SP_WIDTH;ISA" "" "PREFIX;DP_WIDTH;SP_WIDTH")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL hdrgen ARGS ${ARG_PREFIX} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_ISA})
endfunction()

function(tolva_prototype_header)
  _tolva_parse_required(tolva_prototype_header ""
    "OUTPUT;PREFIX;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;VINT2;MACRO;ISA" ""
    "PREFIX;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;VINT2;MACRO")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL hdrgen
    ARGS ${ARG_PREFIX} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_VDOUBLE} ${ARG_VFLOAT} ${ARG_VINT} ${ARG_VINT2}
         ${ARG_MACRO} ${ARG_ISA})
endfunction()

function(tolva_dispatch_table)
  _tolva_parse_required(tolva_dispatch_table "" "OUTPUT;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT" "ISAS"
    "DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;ISAS")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL selgen
    ARGS ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_VDOUBLE} ${ARG_VFLOAT} ${ARG_VINT} ${ARG_ISAS})
endfunction()

function(tolva_vector_abi_header)
  _tolva_parse_required(tolva_vector_abi_header "" "OUTPUT;ISA;MANGLED_ISA;DP_WIDTH;SP_WIDTH" ""
    "ISA;MANGLED_ISA;DP_WIDTH;SP_WIDTH")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL vnamegen
    ARGS ${ARG_ISA} ${ARG_MANGLED_ISA} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH})
endfunction()

function(tolva_masked_functions)
  _tolva_parse_required(tolva_masked_functions "" "OUTPUT;ISA;MANGLED_ISA;WIDTH" "" "ISA;MANGLED_ISA;WIDTH")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL lanegen ARGS ${ARG_ISA} ${ARG_MANGLED_ISA} ${ARG_WIDTH})
endfunction()

function(tolva_aliases)
  _tolva_parse_required(tolva_aliases "" "OUTPUT;WIDTH;FP_TYPE;INT_TYPE;MANGLED_ISA;EXTENSION" ""
    "WIDTH;FP_TYPE;INT_TYPE;MANGLED_ISA;EXTENSION")
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL fwdgen
    ARGS ${ARG_WIDTH} ${ARG_FP_TYPE} ${ARG_INT_TYPE} ${ARG_MANGLED_ISA} ${ARG_EXTENSION})
endfunction()

# BUILDS: the library's vector-ABI builds, three values each.
function(tolva_declarations_header)
  _tolva_parse_required(tolva_declarations_header "" "OUTPUT" "BUILDS" "BUILDS")
  list(LENGTH ARG_BUILDS count)
  math(EXPR rest "${count} % 3")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "tolva_declarations_header(${ARG_OUTPUT}): BUILDS takes groups of three values "
                        "(<letter> <DP width> <SP width>); ${count} given")
  endif()
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL declgen ARGS ${ARG_BUILDS})
endfunction()

function(tolva_keyword_suffix)
  _tolva_parse_required(tolva_keyword_suffix "" "OUTPUT;INPUT;KEYWORDS;SUFFIX" "" "INPUT;KEYWORDS;SUFFIX")
  cmake_path(ABSOLUTE_PATH ARG_INPUT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE input)
  cmake_path(ABSOLUTE_PATH ARG_KEYWORDS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE keywords)
  tolva_generate(OUTPUT "${ARG_OUTPUT}" TARGET ${ARG_TARGET} TOOL kwtag ARGS "${input}" "${keywords}" ${ARG_SUFFIX}
    DEPENDS "${input}" "${keywords}")
endfunction()
