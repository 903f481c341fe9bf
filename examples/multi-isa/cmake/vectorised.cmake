# Clients of the library that vectorising compilers made: the loops of
# src/vectorised_loop.c compiled for each client of TOLVA_VECTORISED_CLIENTS
# (arch/<processor>/isas.cmake) by its compiler with an ISA's flags, and a
# program that links them with the example library, runs them and reports,
# lane by lane, which build served each result, or libm's scalar function.
# gcc (the example's compiler) vectorises the calls through the library's
# declarations header (tolva_simd.h), with the flags that the header asks
# for and no -ffast-math, clang (the default one, and clang-19) through its
# table of vector functions (the processor's TOLVA_CLANG_VECTOR_LIBRARY).
# From the client's letters the build works out what each loop calls, checks
# that against the loops' relocations, and checks that the program defines
# the vector-ABI functions called itself, so that no other library (the C
# library's vector math) serves them. TOLVA_VECTORISED_PROGRAMS lists the
# programs.
set(TOLVA_VECTORISED_PROGRAMS "")

# The loops: function, the scalar function it calls, length. The long loops
# are a multiple of every vector length; the short ones take a vector of 2
# doubles and of 4 floats, and leave the rest to narrower vectors or scalar
# calls.
set(_loops tolva_sin_loop tolva_sinf_loop tolva_sin_short_loop tolva_sinf_short_loop)
set(_loop_tolva_sin_loop sin 64)
set(_loop_tolva_sinf_loop sinf 64)
set(_loop_tolva_sin_short_loop sin 3)
set(_loop_tolva_sinf_short_loop sinf 6)
# Each loop's length reaches its source as <LOOP>_LENGTH (TOLVA_SIN_LOOP_LENGTH).
set(_loop_lengths "")
foreach(_loop IN LISTS _loops)
  list(GET _loop_${_loop} 1 _length)
  string(TOUPPER "${_loop}_LENGTH" _macro)
  list(APPEND _loop_lengths ${_macro}=${_length})
endforeach()

set(_compiler_gcc "")
if(CMAKE_C_COMPILER_ID STREQUAL "GNU")
  set(_compiler_gcc "${CMAKE_C_COMPILER}")
endif()
find_program(TOLVA_CLANG NAMES clang DOC "clang, which compiles the example's clang clients")
find_program(TOLVA_CLANG19 NAMES clang-19 DOC "clang 19, which compiles the example's clang19 clients")
set(_compiler_clang "${TOLVA_CLANG}")
set(_compiler_clang19 "${TOLVA_CLANG19}")
# clang compiles for the target that the example's compiler names.
execute_process(COMMAND "${CMAKE_C_COMPILER}" -dumpmachine OUTPUT_VARIABLE _target OUTPUT_STRIP_TRAILING_WHITESPACE)
set(_flags_gcc -O3 -fopenmp-simd -fno-math-errno -fno-builtin-sincos)
set(_flags_clang -O3 -ffast-math -fopenmp-simd ${TOLVA_CLANG_VECTOR_LIBRARY})
if(CMAKE_CROSSCOMPILING)
  list(PREPEND _flags_clang --target=${_target})
endif()
set(_flags_clang19 ${_flags_clang})

# _tolva_loop_calls(<loop> <letters> <calls> <served>): what a loop calls,
# and which build serves how many of its lanes one after another
# ("sse2:2;libm:1"), when it takes the widest vectors of the letters' builds
# that fit in what is left of it, in the order of the letters, and calls the
# scalar function for the rest. A vector of one lane is no vectorisation. The
# names called carry no accuracy tag: they are the sin rows under 20 tenths of
# an ULP.
function(_tolva_loop_calls loop letters calls_out served_out)
  list(GET _loop_${loop} 0 scalar)
  list(GET _loop_${loop} 1 remaining)
  set(lanes_field WD)
  if(scalar MATCHES "f$")
    set(lanes_field WS)
  endif()
  set(calls "")
  set(served "")
  foreach(letter IN LISTS letters)
    set(builds "")
    foreach(isa IN LISTS TOLVA_VECTOR_ABI_ISAS)
      tolva_isa_fields(${isa})
      if(ISA_LETTER STREQUAL letter AND NOT W_SCALABLE)
        list(APPEND builds "${${lanes_field}}:${isa}")
      endif()
    endforeach()
    list(SORT builds COMPARE NATURAL ORDER DESCENDING)
    foreach(build IN LISTS builds)
      string(REPLACE ":" ";" build "${build}")
      list(GET build 0 lanes)
      list(GET build 1 isa)
      if(lanes GREATER_EQUAL 2 AND lanes LESS_EQUAL remaining)
        math(EXPR covered "${remaining} / ${lanes} * ${lanes}")
        math(EXPR remaining "${remaining} - ${covered}")
        list(APPEND calls _ZGV${letter}N${lanes}v_${scalar})
        list(APPEND served "${isa}:${covered}")
      endif()
    endforeach()
  endforeach()
  if(remaining GREATER 0)
    list(APPEND calls ${scalar})
    list(APPEND served "libm:${remaining}")
  endif()
  set(${calls_out} "${calls}" PARENT_SCOPE)
  set(${served_out} "${served}" PARENT_SCOPE)
endfunction()

# _tolva_loops_library(<client> <compiler> <isa flags>): the client's loops,
# compiled as the client's compiler does, each function in a section of its
# own, so that the check can tell what each one calls.
function(_tolva_loops_library client compiler)
  set(flags ${_flags_${compiler}} ${ARGN} -ffunction-sections)
  set(library vectorised_loops_${client})
  if(compiler STREQUAL "gcc")
    add_library(${library} STATIC src/vectorised_loop.c)
    target_compile_options(${library} PRIVATE ${flags})
    target_compile_definitions(${library} PRIVATE ${_loop_lengths})
    target_include_directories(${library} PRIVATE "${SRC}" "${GENERATED}/include")
    add_dependencies(${library} public_header)
    return()
  endif()
  set(object "${CMAKE_CURRENT_BINARY_DIR}/vectorised/${client}/vectorised_loop.o")
  list(TRANSFORM _loop_lengths PREPEND -D OUTPUT_VARIABLE definitions)
  add_custom_command(OUTPUT "${object}"
    COMMAND "${_compiler_clang}" -std=c11 -Wall -Werror ${flags} ${definitions} "-I${SRC}" "-I${GENERATED}/include"
            -c "${SRC}/vectorised_loop.c" -o "${object}"
    DEPENDS "${SRC}/vectorised_loop.c" "${SRC}/vectorised.h" "${GENERATED}/include/tolva_simd.h"
    COMMENT "Compiling the loops of vectorised_${client} with clang"
    VERBATIM)
  add_library(${library} STATIC "${object}")
  set_target_properties(${library} PROPERTIES LINKER_LANGUAGE C)
  add_dependencies(${library} public_header)
endfunction()

set(_stamps "")
foreach(client IN LISTS TOLVA_VECTORISED_CLIENTS)
  list(GET TOLVA_CLIENT_${client} 0 compiler)
  list(GET TOLVA_CLIENT_${client} 1 flags_isa)
  set(letters ${TOLVA_CLIENT_${client}})
  list(REMOVE_AT letters 0 1)
  if(NOT _compiler_${compiler})
    message(STATUS "No ${compiler} to compile the loops of vectorised_${client}, which the example leaves out")
    continue()
  endif()
  tolva_isa_fields(${flags_isa})
  separate_arguments(isa_flags UNIX_COMMAND "${ISA_FLAGS}")
  get_filename_component(name "${_compiler_${compiler}}" NAME)
  list(JOIN _flags_${compiler} " " command)
  string(STRIP "${name} ${command} ${ISA_FLAGS}" command)
  # The command, and which compiler it is ("(clang 14.0.6)").
  execute_process(COMMAND "${_compiler_${compiler}}" -dumpversion OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "[0-9]+$" "" family "${compiler}")
  string(APPEND command " (${family} ${version})")

  # What the program checks and prints, in a header of its own.
  set(needs ${ISA_CPU})
  set(loop_lines "")
  set(loop_checks "")
  foreach(loop IN LISTS _loops)
    _tolva_loop_calls(${loop} "${letters}" calls served)
    foreach(run IN LISTS served)
      string(REGEX REPLACE ":.*" "" isa "${run}")
      if(NOT isa STREQUAL "libm")
        tolva_isa_fields(${isa})
        list(APPEND needs ${ISA_CPU})
      endif()
    endforeach()
    list(GET _loop_${loop} 0 scalar)
    list(GET _loop_${loop} 1 length)
    list(JOIN calls " and " calls_text)
    list(JOIN served " " served_text)
    string(APPEND loop_lines " \\\n  X(${scalar}, ${loop}, ${length}, \"${calls_text}\", \"${served_text}\")")
    list(JOIN calls "," calls)
    list(APPEND loop_checks "${loop}=${calls}")
  endforeach()
  list(REMOVE_DUPLICATES needs)
  list(TRANSFORM needs PREPEND " X(" OUTPUT_VARIABLE needs_list)
  list(TRANSFORM needs_list APPEND ")")
  list(JOIN needs_list "" needs_list)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/vectorised/${client}")
  file(CONFIGURE OUTPUT "${folder}/vectorised_client.h" CONTENT
"/* The client ${client} of vectorised.c: how its loops were compiled, the CPU
 * features they need, and per loop, X(scalar function, loop, length, calls,
 * the builds that serve its lanes one after another). Written by the
 * example's build. */
#define TOLVA_CLIENT_COMMAND \"${command}\"
#define TOLVA_CLIENT_NEEDS(X)${needs_list}
#define TOLVA_CLIENT_LOOPS(X)${loop_lines}
" @ONLY)

  _tolva_loops_library(${client} ${compiler} ${isa_flags})
  add_executable(vectorised_${client} src/vectorised.c)
  target_include_directories(vectorised_${client} PRIVATE "${folder}" "${TOLVA_ARCH_DIR}" "${SRC}")
  target_link_libraries(vectorised_${client} PRIVATE vectorised_loops_${client} tolva_example m)

  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/vectorised_${client}.calls-checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DNM=${CMAKE_NM}"
            "-DLOOPS=$<TARGET_FILE:vectorised_loops_${client}>" "-DPROGRAM=$<TARGET_FILE:vectorised_${client}>"
            "-DSTAMP=${stamp}" -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_vectorised.cmake" -- ${loop_checks}
    DEPENDS vectorised_${client} "$<TARGET_FILE:vectorised_${client}>"
            "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_vectorised.cmake"
    COMMENT "Checking the calls of vectorised_${client}"
    VERBATIM)
  list(APPEND _stamps "${stamp}")
  list(APPEND TOLVA_VECTORISED_PROGRAMS vectorised_${client})
endforeach()
add_custom_target(check_vectorised ALL DEPENDS ${_stamps})
