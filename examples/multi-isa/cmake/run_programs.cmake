# Writes run_programs.sh into the build folder (under a multi-configuration
# generator, into the folder of each configuration, as the programs' paths
# differ by configuration): it runs the example's programs under headings,
# the multi-ISA report once on every CPU of TOLVA_EMULATED_CPUS when the build
# has an emulator (CMAKE_CROSSCOMPILING_EMULATOR), and the other programs
# once; it stops at the first program that fails.

# _tolva_shell_words(<out> <word>...): the words quoted for the shell.
function(_tolva_shell_words out)
  set(quoted "")
  foreach(word IN LISTS ARGN)
    string(REPLACE "'" "'\\''" word "${word}")
    list(APPEND quoted "'${word}'")
  endforeach()
  list(JOIN quoted " " quoted)
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

set(_emulator "")
set(_cpus "")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(_emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(_cpus ${TOLVA_EMULATED_CPUS})
endif()
set(_script "#!/bin/sh\n# Runs the example's programs; written by the example's build.\nset -e\n")

# _tolva_heading(<text>): a heading line, and the end of the previous section.
function(_tolva_heading text)
  _tolva_shell_words(line "== ${text}")
  set(_script "${_script}echo\necho ${line}\n" PARENT_SCOPE)
endfunction()

# _tolva_run(<target> [<emulator option>...]): runs the program, under the
# emulator if there is one.
function(_tolva_run target)
  _tolva_shell_words(command ${_emulator} ${ARGN} "$<TARGET_FILE:${target}>")
  set(_script "${_script}${command}\n" PARENT_SCOPE)
endfunction()

set(_multi "The multi-ISA library (dispatchers and vector-ABI functions)")
if(_cpus)
  # Named by its qemu, which a launcher of the toolchain file may start.
  set(_emulator_name ${_emulator})
  list(FILTER _emulator_name INCLUDE REGEX "^(.*/)?qemu-[^/]*$")
  list(APPEND _emulator_name ${_emulator})
  list(GET _emulator_name 0 _emulator_name)
  get_filename_component(_emulator_name "${_emulator_name}" NAME)
  foreach(cpu IN LISTS _cpus)
    _tolva_heading("${_multi}, on ${_emulator_name} ${cpu}")
    separate_arguments(cpu UNIX_COMMAND "${cpu}")
    _tolva_run(report ${cpu})
  endforeach()
else()
  _tolva_heading("${_multi}")
  _tolva_run(report)
endif()
_tolva_heading("The single-ISA variant, names without ISA part as aliases of the ${TOLVA_SINGLE_ISA} build")
_tolva_run(report_alias)
_tolva_heading("The single-ISA variant, names without ISA part as forwarders to the ${TOLVA_SINGLE_ISA} build")
_tolva_run(report_forward)
if(TOLVA_VECTORISED_PROGRAMS)
  _tolva_heading("Loops of sin() and sinf() that gcc and clang vectorised, and who served their calls")
  foreach(program IN LISTS TOLVA_VECTORISED_PROGRAMS)
    _tolva_run(${program})
  endforeach()
endif()
get_property(_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(_run_programs "${CMAKE_CURRENT_BINARY_DIR}/run_programs.sh")
if(_multi_config)
  set(_run_programs "${CMAKE_CURRENT_BINARY_DIR}/$<CONFIG>/run_programs.sh")
endif()
file(GENERATE OUTPUT "${_run_programs}" CONTENT "${_script}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
