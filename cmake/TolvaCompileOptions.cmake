# Compile options shared by every target of the tool suite, in the spelling
# of the compiler at hand: GCC and clang (on Windows too, as MinGW-w64 builds
# them) or MSVC and clang-cl.
add_library(tolva_options INTERFACE)
add_library(Tolva::options ALIAS tolva_options)
if(MSVC)
  # strerror, fopen and fileno are what the tools mean: MSVC's _s forms and
  # underscored names are not portable.
  target_compile_options(tolva_options INTERFACE /W4 /permissive-)
  target_compile_definitions(tolva_options INTERFACE _CRT_SECURE_NO_WARNINGS _CRT_NONSTDC_NO_WARNINGS)
else()
  target_compile_options(tolva_options INTERFACE
    -Wall -Wextra -Wpedantic -Wformat=2 -Wshadow -Wcast-qual)
endif()
# 64-bit file offsets on 32-bit targets too: a map file or a source past
# 2 GiB opens, is measured and is read and written at any offset. No
# installed header uses off_t, so the library's interface stays the same.
target_compile_definitions(tolva_options INTERFACE _FILE_OFFSET_BITS=64)

if(TOLVA_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "TOLVA_SANITIZE needs GCC or clang")
  endif()
  set(TOLVA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(tolva_options INTERFACE ${TOLVA_SANITIZER_FLAGS})
  target_link_options(tolva_options INTERFACE ${TOLVA_SANITIZER_FLAGS})
  # g++'s flow analysis sees the sanitizers' instrumentation as reads of
  # uninitialised members inside the standard library (std::function, regex).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(tolva_options INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

# Coverage for libFuzzer's guidance in all code the fuzz targets link.
if(TOLVA_BUILD_FUZZERS)
  target_compile_options(tolva_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# How the tools link: fully static where the toolchain can, else with the
# C++ runtime static; with MSVC, against the static C and C++ runtime. The
# sanitizers need the dynamic runtime.
set(TOLVA_TOOL_LINK_OPTIONS "")
set(TOLVA_TOOL_MSVC_RUNTIME "")
if(TOLVA_STATIC_TOOLS AND NOT TOLVA_SANITIZE)
  if(MSVC)
    set(TOLVA_TOOL_MSVC_RUNTIME "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  else()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    check_cxx_source_compiles("#include <cstdio>\nint main() { return std::puts(\"\") < 0; }" TOLVA_CAN_LINK_STATIC)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(TOLVA_CAN_LINK_STATIC)
      set(TOLVA_TOOL_LINK_OPTIONS -static)
    else()
      set(TOLVA_TOOL_LINK_OPTIONS -static-libstdc++ -static-libgcc)
    endif()
  endif()
endif()
# On Windows the tools' entry is wmain(), which receives the command line
# whole; MinGW's startup code calls it only when asked to.
if(WIN32 AND NOT MSVC)
  list(APPEND TOLVA_TOOL_LINK_OPTIONS -municode)
endif()

# A cross build whose rules run the tools of TOLVA_HOST_TOOLS_DIR never runs
# the tools it would build for its target machine: they are left out of its
# default build and its install (each target, tolva_<tool>, still builds
# when asked for), unless TOLVA_TARGET_TOOLS is ON. Decided at each
# configuration, so that a TOLVA_HOST_TOOLS_DIR given later counts.
set(TOLVA_TARGET_TOOLS "" CACHE STRING "Build and install the tools for the target machine: ON, OFF, or empty for \
OFF in a cross build that runs the tools of TOLVA_HOST_TOOLS_DIR and ON elsewhere")
# A word that is neither a yes nor a no is a mistake, not a yes.
string(TOUPPER "${TOLVA_TARGET_TOOLS}" _tolva_target_tools_word)
if(NOT _tolva_target_tools_word MATCHES "^(ON|YES|TRUE|Y|1|OFF|NO|FALSE|N|0|)$")
  message(FATAL_ERROR "TOLVA_TARGET_TOOLS is \"${TOLVA_TARGET_TOOLS}\": it takes ON, OFF, or nothing")
elseif(NOT TOLVA_TARGET_TOOLS STREQUAL "")
  set(_tolva_target_tools ${TOLVA_TARGET_TOOLS})
elseif(CMAKE_CROSSCOMPILING AND TOLVA_HOST_TOOLS_DIR)
  set(_tolva_target_tools OFF)
  message(STATUS "Tolva: the rules run the tools of ${TOLVA_HOST_TOOLS_DIR}; the tools for the target machine are "
                 "not built (TOLVA_TARGET_TOOLS=ON builds and installs them)")
else()
  set(_tolva_target_tools ON)
endif()

# tolva_tool(<name> SOURCES ... [LIBRARIES ...]): one of the installed
# command-line tools: the target tolva_<name> (every target of the project
# has a name of its own, which a parent project's targets do not take), the
# executable <name>, known to the build rules and to users as Tolva::<name>.
function(tolva_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 TOOL "" "" "SOURCES;LIBRARIES")
  set(target tolva_${name})
  add_executable(${target} ${TOOL_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} EXPORT_NAME ${name})
  target_link_libraries(${target} PRIVATE tolva_options ${TOOL_LIBRARIES})
  target_link_options(${target} PRIVATE ${TOLVA_TOOL_LINK_OPTIONS})
  if(TOLVA_TOOL_MSVC_RUNTIME)
    set_target_properties(${target} PROPERTIES MSVC_RUNTIME_LIBRARY "${TOLVA_TOOL_MSVC_RUNTIME}")
  endif()
  add_executable(Tolva::${name} ALIAS ${target})
  if(NOT _tolva_target_tools)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  elseif(TOLVA_INSTALL)
    install(TARGETS ${target} EXPORT TolvaTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
