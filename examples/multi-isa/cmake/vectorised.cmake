# Clients of the library that a vectorising compiler made: for each ISA of
# TOLVA_VECTORISER_ISAS, gcc compiles loops of sin() and sinf() (src/
# vectorised_loop.c) with -O3 -ffast-math -fopenmp-simd and the ISA's flags,
# which makes them call the ISA's unmasked vector-ABI functions, and a program
# links them with the example library. The build checks with nm that the loops
# call the names it expects and that the program defines them, and
# TOLVA_VECTORISED_PROGRAMS lists the programs.
set(TOLVA_VECTORISED_PROGRAMS "")
if(NOT CMAKE_C_COMPILER_ID STREQUAL "GNU")
  message(STATUS "The vectorised clients need gcc; ${CMAKE_C_COMPILER_ID} builds none")
  return()
endif()

get_filename_component(_compiler "${CMAKE_C_COMPILER}" NAME)
set(_vectoriser_flags -O3 -ffast-math -fopenmp-simd)
set(_stamps "")
foreach(isa IN LISTS TOLVA_VECTORISER_ISAS)
  tolva_isa_fields(${isa})
  separate_arguments(isa_flags UNIX_COMMAND "${ISA_FLAGS}")
  # The unmasked variants that the compiler calls for a vector of its lanes:
  # the sin rows under 20 tenths of an ULP, whose vector-ABI names carry no
  # accuracy tag.
  set(calls _ZGV${ISA_LETTER}N${WD}v_sin _ZGV${ISA_LETTER}N${WS}v_sinf)
  list(JOIN _vectoriser_flags " " command)
  string(STRIP "${_compiler} ${command} ${ISA_FLAGS}" command)

  add_library(vectorised_loops_${isa} STATIC src/vectorised_loop.c)
  target_compile_options(vectorised_loops_${isa} PRIVATE ${_vectoriser_flags} ${isa_flags})
  add_executable(vectorised_${isa} src/vectorised.c)
  target_include_directories(vectorised_${isa} PRIVATE "${TOLVA_ARCH_DIR}" "${SRC}")
  list(GET calls 0 dp_call)
  list(GET calls 1 sp_call)
  target_compile_definitions(vectorised_${isa} PRIVATE TOLVA_ISA_NAME="${isa}" TOLVA_ISA_CPU=${ISA_CPU}
    TOLVA_LOOP_COMMAND="${command}" TOLVA_DP_CALL="${dp_call}" TOLVA_SP_CALL="${sp_call}")
  target_link_libraries(vectorised_${isa} PRIVATE vectorised_loops_${isa} tolva_example)

  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/vectorised_${isa}.calls-checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DLOOPS=$<TARGET_FILE:vectorised_loops_${isa}>"
            "-DPROGRAM=$<TARGET_FILE:vectorised_${isa}>" "-DCALLS=${calls}" "-DSTAMP=${stamp}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_vectorised.cmake"
    DEPENDS vectorised_${isa} "$<TARGET_FILE:vectorised_${isa}>" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/verify_vectorised.cmake"
    COMMENT "Checking the vector-ABI calls of vectorised_${isa}"
    VERBATIM)
  list(APPEND _stamps "${stamp}")
  list(APPEND TOLVA_VECTORISED_PROGRAMS vectorised_${isa})
endforeach()
add_custom_target(check_vectorised ALL DEPENDS ${_stamps})
