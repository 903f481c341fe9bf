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
# The rules run the tools of the package that defines them: the installed
# package (find_package), or the tools built in the same build when the
# project is added with add_subdirectory or FetchContent. When
# cross-compiling, set TOLVA_HOST_TOOLS_DIR to the bin/ folder of an install
# of the tools for the build host; the rules then run those. Before the first
# rule, configuration checks that each tool the rules will run starts on this
# machine, and that the tools of TOLVA_HOST_TOOLS_DIR are of this package's
# version (tolva-tools.version in share/tolva/ beside their bin/ folder).
#
# Configuration refuses a rule that the tool would refuse (a wrong argument
# count), an empty value (a CMake list would drop it), an OUTPUT that is a
# folder, that another rule writes, or that is outside the build tree
# (CMAKE_BINARY_DIR): a rule writes such a file only when it is given the
# option OUTSIDE_BUILD_TREE.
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
#   tolva_generate(OUTPUT <file> TOOL <tool> ARGS <arg>... [DEPENDS <file>...] [TARGET <name>]
#                  [OUTSIDE_BUILD_TREE])
#     The general form: <tool> is one of the package's tools (TolvaTools.cmake);
#     a relative OUTPUT is in the current binary folder.
#
# One wrapper per kind of file, with the tools' arguments by name (each also
# takes TARGET <name> and OUTSIDE_BUILD_TREE):
#   tolva_rename_header(OUTPUT <file> PREFIX <atr prefix> DP_WIDTH <n> SP_WIDTH <n> [ISA <isa>])
#   tolva_prototype_header(OUTPUT <file> PREFIX <p> DP_WIDTH <n> SP_WIDTH <n> VDOUBLE <t> VFLOAT <t>
#                          VINT <t> VINT2 <t> MACRO <macro> [ISA <isa>])
#   tolva_dispatch_table(OUTPUT <file> DP_WIDTH <n> SP_WIDTH <n> VDOUBLE <t> VFLOAT <t> VINT <t> ISAS <isa>...)
#   tolva_vector_abi_header(OUTPUT <file> ISA <isa> MANGLED_ISA <letter> DP_WIDTH <n> SP_WIDTH <n>)
#   tolva_masked_functions(OUTPUT <file> ISA <isa> MANGLED_ISA <letter> WIDTH <n>)   (negative: single)
#   tolva_aliases(OUTPUT <file> WIDTH <n> FP_TYPE <t> INT_TYPE <t> MANGLED_ISA <letter> EXTENSION <isa>)
#   tolva_declarations_header(OUTPUT <file> BUILDS <letter> <DP width> <SP width>...)   (three per build)
#   tolva_keyword_suffix(OUTPUT <file> INPUT <source> KEYWORDS <file> SUFFIX <text>)
#
# And the public header from its parts, joined byte for byte:
#   tolva_concatenate(OUTPUT <file> INPUTS <file>... [TARGET <name>] [OUTSIDE_BUILD_TREE])

include_guard(GLOBAL)

include("${CMAKE_CURRENT_LIST_DIR}/TolvaRunTool.cmake")
set(TOLVA_HOST_TOOLS_DIR "" CACHE PATH "bin/ folder of the Tolva tools built for the build host (cross-compiling)")
# The rules' functions are global, while the variables of this file would be
# those of the directory that included it (a subproject's, when the package is
# added with add_subdirectory or FetchContent): what the functions read lives
# in global properties, or beside the functions themselves.
set_property(GLOBAL PROPERTY _TOLVA_VERSION "${Tolva_VERSION}")

# _tolva_tool(<tool> <argument counts> <usage>...): a tool that the rules run,
# with the numbers of arguments that it accepts (refusing every other with its
# usage text) and its arguments as its usage text names them. A count is a
# number, "<low>-<high>", "<low>-" for that many or more, "*<n>" for a
# positive multiple of <n>, or "=<text>" for a lone argument of exactly that
# text.
function(_tolva_tool tool counts)
  set_property(GLOBAL APPEND PROPERTY TOLVA_TOOLS ${tool})
  set_property(GLOBAL PROPERTY "_TOLVA_ARGUMENT_COUNTS ${tool}" "${counts}")
  set_property(GLOBAL PROPERTY "_TOLVA_USAGE ${tool}" "${ARGN}")
endfunction()

# The package's one list of its tools (the global property TOLVA_TOOLS), read
# by the rules, the configure-time checks and the project's own build: a row
# per tool, made from the tool's own command line by the configuration of the
# project (TolvaToolTable.cmake), and installed beside this file.
if(NOT DEFINED _TOLVA_TOOL_TABLE)
  set(_TOLVA_TOOL_TABLE "${CMAKE_CURRENT_LIST_DIR}/TolvaTools.cmake")
endif()
include("${_TOLVA_TOOL_TABLE}")

# _tolva_host_tool(<tool> <out>): the path of <tool> in TOLVA_HOST_TOOLS_DIR,
# with the build host's executable suffix (CMAKE_EXECUTABLE_SUFFIX is the
# target's).
function(_tolva_host_tool tool out)
  set(suffix "")
  if(CMAKE_HOST_WIN32)
    set(suffix ".exe")
  endif()
  set(${out} "${TOLVA_HOST_TOOLS_DIR}/${tool}${suffix}" PARENT_SCOPE)
endfunction()

# _tolva_check_tool(<tool>): stops configuration unless <tool>, as the rules
# will run it, starts on this machine: run with no arguments, it prints its
# usage text (which names the path it was run as) and exits with status 255.
# Tools that this project builds itself are built before they run.
function(_tolva_check_tool tool)
  if(TOLVA_HOST_TOOLS_DIR)
    _tolva_host_tool(${tool} path)
    set(advice "TOLVA_HOST_TOOLS_DIR must be the bin/ folder of a build of the Tolva tools for this machine.")
  else()
    if(NOT TARGET Tolva::${tool})
      message(FATAL_ERROR "Tolva: this package has no ${tool}: it was built for a cross build whose rules run "
                          "the tools of a build for the build host. Set TOLVA_HOST_TOOLS_DIR to the bin/ folder of "
                          "such a build of the Tolva tools.")
    endif()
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

# _tolva_check_host_tools_version(): the tools of TOLVA_HOST_TOOLS_DIR must be
# of this package's version, whose rules know their command lines and
# outputs. An install of the tools says its version in a stamp in
# share/tolva/ beside their bin/ folder; an older install has it in bin/
# itself.
function(_tolva_check_host_tools_version)
  get_property(version GLOBAL PROPERTY _TOLVA_VERSION)
  set(stamp "")
  foreach(place IN ITEMS "${TOLVA_HOST_TOOLS_DIR}/../share/tolva" "${TOLVA_HOST_TOOLS_DIR}")
    if(NOT stamp AND EXISTS "${place}/tolva-tools.version")
      set(stamp "${place}/tolva-tools.version")
    endif()
  endforeach()
  if(NOT stamp)
    message(WARNING "Tolva: ${TOLVA_HOST_TOOLS_DIR} has no version stamp (tolva-tools.version in ../share/tolva/): "
                    "its tools may be of another version than this package (${version}), and print other files than "
                    "its rules expect, or refuse the arguments they pass. Point TOLVA_HOST_TOOLS_DIR at the bin/ "
                    "folder of an install of Tolva ${version} for this machine.")
    return()
  endif()
  file(STRINGS "${stamp}" tools_version LIMIT_COUNT 1)
  if(NOT tools_version STREQUAL version)
    message(FATAL_ERROR "Tolva: the tools in ${TOLVA_HOST_TOOLS_DIR} are of version ${tools_version} (${stamp}), "
                        "this package is ${version}; its rules run the tools of their own version. Point "
                        "TOLVA_HOST_TOOLS_DIR at the bin/ folder of an install of Tolva ${version} for this machine.")
  endif()
endfunction()

function(_tolva_check_tools)
  get_property(checked GLOBAL PROPERTY _TOLVA_TOOLS_CHECKED)
  if(NOT checked)
    get_property(tools GLOBAL PROPERTY TOLVA_TOOLS)
    foreach(tool IN LISTS tools)
      _tolva_check_tool(${tool})
    endforeach()
    if(TOLVA_HOST_TOOLS_DIR)
      _tolva_check_host_tools_version()
    endif()
    set_property(GLOBAL PROPERTY _TOLVA_TOOLS_CHECKED TRUE)
  endif()
endfunction()

# _tolva_add_rule(<caller> <output> <comment> COMMAND <command>... [DEPENDS <file>...] [TARGET <name>]):
# the rule that keeps what <command> prints as <output> (absolute), for the
# rule <caller> (as "tolva_...(OUTPUT <file as written>)").
function(_tolva_add_rule caller output comment)
  cmake_parse_arguments(PARSE_ARGV 3 RULE "" "TARGET" "COMMAND;DEPENDS")
  get_property(earlier GLOBAL PROPERTY "_TOLVA_RULE ${output}")
  if(earlier)
    message(FATAL_ERROR "${caller}: the file is already generated by ${earlier}; one rule writes a file")
  endif()
  set_property(GLOBAL PROPERTY "_TOLVA_RULE ${output}" "${caller} in ${CMAKE_CURRENT_LIST_FILE}")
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
  set(run_tool "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TolvaRunTool.cmake")
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DSTAMP=${stamp}" -P "${run_tool}" -- ${RULE_COMMAND}
    DEPENDS ${depends} "${run_tool}"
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
# listed by several targets needs an owner that they depend on. The sources of
# the directory's targets are read once, into a list of users per output.
function(_tolva_attach_pending_rules)
  get_property(rules DIRECTORY PROPERTY _TOLVA_PENDING_RULES)
  if(NOT rules)
    return()
  endif()
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" rule "${rule}")
    list(GET rule 1 output)
    set_property(DIRECTORY PROPERTY "_TOLVA_USERS ${output}" "")
  endforeach()
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      foreach(base IN ITEMS "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE path)
        get_property(pending DIRECTORY PROPERTY "_TOLVA_USERS ${path}" SET)
        if(pending)
          set_property(DIRECTORY APPEND PROPERTY "_TOLVA_USERS ${path}" ${target})
        endif()
      endforeach()
    endforeach()
  endforeach()
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" rule "${rule}")
    list(GET rule 0 caller)
    list(GET rule 1 output)
    list(GET rule 2 stamp)
    get_property(users DIRECTORY PROPERTY "_TOLVA_USERS ${output}")
    list(REMOVE_DUPLICATES users)
    list(LENGTH users count)
    if(count EQUAL 1)
      target_sources(${users} PRIVATE "${stamp}")
      set_property(GLOBAL PROPERTY "_TOLVA_OWNER ${output}" "${users}")
    elseif(count EQUAL 0)
      message(FATAL_ERROR "${caller}: no target of this directory lists the file among its sources; "
                          "list it in the target that uses it, or give the rule TARGET <name>")
    else()
      list(JOIN users ", " users)
      message(FATAL_ERROR "${caller}: the file is a source of several targets (${users}); give the rule "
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

# _tolva_parse_rule(<rule> <one-value keywords> <multi-value keywords> <required keywords>)
# parses the named arguments of the rule <rule> into ARG_<keyword> (each rule
# also takes OUTPUT, TARGET <name> and the option OUTSIDE_BUILD_TREE), and
# fails on any that is missing, unknown or empty: a CMake list cannot carry
# an empty value to the command line, so it would be dropped.
macro(_tolva_parse_rule rule one_value multi_value required)
  set(_tolva_one_value OUTPUT TARGET ${one_value})
  # Read by _tolva_generate: no caller's variable of that name may stand in.
  set(ARG_DEPENDS "")
  cmake_parse_arguments(PARSE_ARGV 0 ARG OUTSIDE_BUILD_TREE "${_tolva_one_value}" "${multi_value}")
  set(_tolva_rule "${rule}")
  if(DEFINED ARG_OUTPUT)
    string(APPEND _tolva_rule "(OUTPUT ${ARG_OUTPUT})")
  endif()
  if(ARG_KEYWORDS_MISSING_VALUES)
    list(GET ARG_KEYWORDS_MISSING_VALUES 0 _tolva_keyword)
    message(FATAL_ERROR "${_tolva_rule}: ${_tolva_keyword} has no value")
  endif()
  # An empty argument (ARGV is the rule's, not the macro's): each keyword as a
  # list shows the empty values that the parse above drops.
  if(ARGV MATCHES "(^|;)(;|$)")
    cmake_parse_arguments(PARSE_ARGV 0 _TOLVA_GIVEN "" "" "OUTSIDE_BUILD_TREE;${_tolva_one_value};${multi_value}")
    foreach(_tolva_keyword IN LISTS _tolva_one_value ITEMS ${multi_value})
      if(DEFINED _TOLVA_GIVEN_${_tolva_keyword} AND ";${_TOLVA_GIVEN_${_tolva_keyword}};" MATCHES ";;")
        _tolva_empty_value_hint(${_tolva_keyword} _tolva_hint)
        message(FATAL_ERROR "${_tolva_rule}: ${_tolva_keyword} has an empty value${_tolva_hint}")
      endif()
    endforeach()
  endif()
  foreach(_tolva_keyword IN ITEMS OUTPUT ${required})
    if(NOT DEFINED ARG_${_tolva_keyword})
      message(FATAL_ERROR "${_tolva_rule}: ${_tolva_keyword} is required")
    endif()
  endforeach()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${_tolva_rule}: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
endmacro()

function(_tolva_empty_value_hint keyword out)
  if(keyword STREQUAL "PREFIX")
    set(hint "; pass - for an empty atr prefix")
  elseif(keyword STREQUAL "ISA")
    set(hint "; leave ISA out for a file without ISA name")
  elseif(keyword STREQUAL "ARGS")
    set(hint " (hdrgen takes - for an empty atr prefix)")
  else()
    set(hint "")
  endif()
  set(${out} "${hint}" PARENT_SCOPE)
endfunction()

# _tolva_output_path(<out>): the absolute path of the rule's OUTPUT (relative:
# in the current binary folder), refused where the build should not write.
function(_tolva_output_path out)
  cmake_path(ABSOLUTE_PATH ARG_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE OUTPUT_VARIABLE output)
  cmake_path(GET output FILENAME name)
  if(name STREQUAL "" OR IS_DIRECTORY "${output}")
    message(FATAL_ERROR "${_tolva_rule}: ${output} is a folder; OUTPUT names the file to write")
  endif()
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${output}" NORMALIZE inside)
  if(NOT inside AND NOT ARG_OUTSIDE_BUILD_TREE)
    message(FATAL_ERROR "${_tolva_rule}: ${output} is outside the build tree (${CMAKE_BINARY_DIR}); give the rule "
                        "OUTSIDE_BUILD_TREE to write it there")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# _tolva_argument_count_error(<tool> <arguments> <out>): why <tool> would
# refuse <arguments> with its usage text, or "" when it takes them.
function(_tolva_argument_count_error tool arguments out)
  get_property(counts GLOBAL PROPERTY "_TOLVA_ARGUMENT_COUNTS ${tool}")
  string(REPLACE " " ";" counts "${counts}")
  list(LENGTH arguments given)
  set(numbers "")
  set(lone "")
  foreach(count IN LISTS counts)
    if(count MATCHES "^=(.*)$")
      set(low 1)
      set(high 1)
      string(APPEND lone ", or the lone argument ${CMAKE_MATCH_1}")
      if(NOT arguments STREQUAL CMAKE_MATCH_1)
        continue()
      endif()
    elseif(count MATCHES "^\\*([0-9]+)$")
      list(APPEND numbers "a multiple of ${CMAKE_MATCH_1}")
      math(EXPR rest "${given} % ${CMAKE_MATCH_1}")
      if(given GREATER 0 AND rest EQUAL 0)
        set(${out} "" PARENT_SCOPE)
        return()
      endif()
      continue()
    elseif(count MATCHES "^([0-9]+)-([0-9]+)$")
      set(low ${CMAKE_MATCH_1})
      set(high ${CMAKE_MATCH_2})
      list(APPEND numbers "${low} to ${high}")
    elseif(count MATCHES "^([0-9]+)-$")
      set(low ${CMAKE_MATCH_1})
      set(high ${given})
      list(APPEND numbers "${low} or more")
    else()
      set(low ${count})
      set(high ${count})
      list(APPEND numbers "${count}")
    endif()
    if(given GREATER_EQUAL low AND given LESS_EQUAL high)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  list(JOIN numbers ", or " numbers)
  get_property(usage GLOBAL PROPERTY "_TOLVA_USAGE ${tool}")
  list(TRANSFORM usage PREPEND "\n  ${tool} ")
  list(JOIN usage "" usage)
  set(${out} "${tool} takes ${numbers} arguments${lone}, and refuses these ${given} with its usage text:${usage}"
      PARENT_SCOPE)
endfunction()

# _tolva_generate(<tool> <argument>...): the rule that keeps what
# <tool> prints for <argument>... as the file of the rule's OUTPUT, for the
# named arguments of the rule that _tolva_parse_rule has read.
function(_tolva_generate tool)
  get_property(tools GLOBAL PROPERTY TOLVA_TOOLS)
  if(NOT tool IN_LIST tools)
    list(JOIN tools ", " tools)
    message(FATAL_ERROR "${_tolva_rule}: unknown tool '${tool}' (the tools are ${tools})")
  endif()
  _tolva_argument_count_error(${tool} "${ARGN}" refusal)
  if(refusal)
    message(FATAL_ERROR "${_tolva_rule}: ${refusal}")
  endif()
  _tolva_output_path(output)
  _tolva_check_tools()
  if(TOLVA_HOST_TOOLS_DIR)
    _tolva_host_tool(${tool} path)
    set(tool_dependency "${path}")
  else()
    set(path "$<TARGET_FILE:Tolva::${tool}>")
    set(tool_dependency Tolva::${tool} "${path}")
  endif()
  _tolva_add_rule("${_tolva_rule}" "${output}" "Generating ${ARG_OUTPUT} (${tool})"
    COMMAND "${path}" ${ARGN}
    DEPENDS ${tool_dependency} ${ARG_DEPENDS}
    TARGET ${ARG_TARGET})
endfunction()

function(tolva_generate)
  _tolva_parse_rule(tolva_generate "TOOL" "ARGS;DEPENDS" "TOOL")
  _tolva_generate(${ARG_TOOL} ${ARG_ARGS})
endfunction()

function(tolva_concatenate)
  _tolva_parse_rule(tolva_concatenate "" "INPUTS" "INPUTS")
  _tolva_output_path(output)
  set(inputs "")
  foreach(input IN LISTS ARG_INPUTS)
    cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND inputs "${input}")
  endforeach()
  _tolva_add_rule("${_tolva_rule}" "${output}" "Joining ${ARG_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E cat ${inputs}
    DEPENDS ${inputs}
    TARGET ${ARG_TARGET})
endfunction()

function(tolva_rename_header)
  _tolva_parse_rule(tolva_rename_header "PREFIX;DP_WIDTH;SP_WIDTH;ISA" "" "PREFIX;DP_WIDTH;SP_WIDTH")
  _tolva_generate(hdrgen ${ARG_PREFIX} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_ISA})
endfunction()

function(tolva_prototype_header)
  _tolva_parse_rule(tolva_prototype_header "PREFIX;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;VINT2;MACRO;ISA" ""
    "PREFIX;DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;VINT2;MACRO")
  _tolva_generate(hdrgen ${ARG_PREFIX} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_VDOUBLE} ${ARG_VFLOAT} ${ARG_VINT}
    ${ARG_VINT2} ${ARG_MACRO} ${ARG_ISA})
endfunction()

function(tolva_dispatch_table)
  _tolva_parse_rule(tolva_dispatch_table "DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT" "ISAS"
    "DP_WIDTH;SP_WIDTH;VDOUBLE;VFLOAT;VINT;ISAS")
  _tolva_generate(selgen ${ARG_DP_WIDTH} ${ARG_SP_WIDTH} ${ARG_VDOUBLE} ${ARG_VFLOAT} ${ARG_VINT} ${ARG_ISAS})
endfunction()

function(tolva_vector_abi_header)
  _tolva_parse_rule(tolva_vector_abi_header "ISA;MANGLED_ISA;DP_WIDTH;SP_WIDTH" "" "ISA;MANGLED_ISA;DP_WIDTH;SP_WIDTH")
  _tolva_generate(vnamegen ${ARG_ISA} ${ARG_MANGLED_ISA} ${ARG_DP_WIDTH} ${ARG_SP_WIDTH})
endfunction()

function(tolva_masked_functions)
  _tolva_parse_rule(tolva_masked_functions "ISA;MANGLED_ISA;WIDTH" "" "ISA;MANGLED_ISA;WIDTH")
  _tolva_generate(lanegen ${ARG_ISA} ${ARG_MANGLED_ISA} ${ARG_WIDTH})
endfunction()

function(tolva_aliases)
  _tolva_parse_rule(tolva_aliases "WIDTH;FP_TYPE;INT_TYPE;MANGLED_ISA;EXTENSION" ""
    "WIDTH;FP_TYPE;INT_TYPE;MANGLED_ISA;EXTENSION")
  _tolva_generate(fwdgen ${ARG_WIDTH} ${ARG_FP_TYPE} ${ARG_INT_TYPE} ${ARG_MANGLED_ISA} ${ARG_EXTENSION})
endfunction()

function(tolva_declarations_header)
  _tolva_parse_rule(tolva_declarations_header "" "BUILDS" "BUILDS")
  _tolva_generate(declgen ${ARG_BUILDS})
endfunction()

function(tolva_keyword_suffix)
  _tolva_parse_rule(tolva_keyword_suffix "INPUT;KEYWORDS;SUFFIX" "" "INPUT;KEYWORDS;SUFFIX")
  cmake_path(ABSOLUTE_PATH ARG_INPUT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE input)
  cmake_path(ABSOLUTE_PATH ARG_KEYWORDS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE keywords)
  set(ARG_DEPENDS "${input}" "${keywords}")
  _tolva_generate(kwtag "${input}" "${keywords}" ${ARG_SUFFIX})
endfunction()
