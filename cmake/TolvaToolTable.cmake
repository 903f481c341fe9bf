# The list of the generators (TOLVA_GENERATORS, from generators/generators.def)
# and the build rules' table of the tools, TolvaTools.cmake, made from each
# tool's own command line (generators/tool_table.cpp): the rules of the
# project's own tree read it (with the project added by add_subdirectory or
# FetchContent), and the package installs it beside TolvaGenerate.cmake.
#
# The rules check command lines at configure time, before any tool is built,
# and a cross build cannot run a program of its target; so configuration
# compiles the table, with the project's own compiler, and reads it out of
# the object file, as CMake reads what a compiler says of itself.

file(STRINGS "${PROJECT_SOURCE_DIR}/generators/generators.def" TOLVA_GENERATORS
     REGEX "^TOLVA_GENERATOR\\([a-z]+\\)$")
list(TRANSFORM TOLVA_GENERATORS REPLACE "^TOLVA_GENERATOR\\(([a-z]+)\\)$" "\\1")

function(_tolva_make_tool_table table work)
  set(headers "")
  set(sources generators/generators.def generators/tool_table.h generators/tool_table.cpp common/command_line.h
              filters/kwtag.h)
  foreach(generator IN LISTS TOLVA_GENERATORS)
    string(APPEND headers "#include \"${generator}.h\"\n")
    list(APPEND sources generators/${generator}.h)
  endforeach()
  # Made again when a command line changes, and only then.
  list(TRANSFORM sources PREPEND "${PROJECT_SOURCE_DIR}/")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  set(inputs "${CMAKE_CXX_COMPILER}")
  foreach(source IN LISTS sources)
    file(SHA256 "${source}" hash)
    string(APPEND inputs " ${hash}")
  endforeach()
  if(EXISTS "${table}" AND EXISTS "${work}/inputs")
    file(READ "${work}/inputs" made_from)
    if(made_from STREQUAL inputs)
      return()
    endif()
  endif()
  file(CONFIGURE OUTPUT "${work}/tool_headers.h" CONTENT "${headers}")
  set(includes "${work}")
  foreach(folder IN ITEMS common catalogue generators filters)
    list(APPEND includes "${PROJECT_SOURCE_DIR}/${folder}")
  endforeach()
  # Code that is an object file whatever the compiler's defaults, not the
  # optimiser's intermediate form.
  set(options "")
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(options -fno-lto)
  elseif(MSVC)
    set(options /GL-)
  endif()
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  set(library "${work}/tool_table${CMAKE_STATIC_LIBRARY_SUFFIX}")
  try_compile(compiled SOURCES "${PROJECT_SOURCE_DIR}/generators/tool_table.cpp"
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${includes}"
    COMPILE_DEFINITIONS ${options}
    CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
    OUTPUT_VARIABLE log
    COPY_FILE "${library}"
    NO_CACHE)
  if(NOT compiled)
    message(FATAL_ERROR "Tolva: the build rules' table of the tools (generators/tool_table.cpp) does not compile:\n"
                        "${log}")
  endif()
  file(STRINGS "${library}" rows REGEX "^_tolva_tool\\(")
  list(LENGTH rows count)
  list(LENGTH TOLVA_GENERATORS generators)
  math(EXPR tools "${generators} + 1")
  if(NOT count EQUAL tools)
    message(FATAL_ERROR "Tolva: ${library} holds ${count} rows of the table of the tools, not one for each of the "
                        "${generators} generators and kwtag")
  endif()
  list(JOIN rows "\n" rows)
  # Rewritten only when it changes, so that what depends on it is not redone.
  file(WRITE "${work}/TolvaTools.cmake" "# Made by the configuration of Tolva from each tool's command line.\n${rows}\n")
  file(COPY_FILE "${work}/TolvaTools.cmake" "${table}" ONLY_IF_DIFFERENT)
  file(WRITE "${work}/inputs" "${inputs}")
endfunction()

# The table, and the folder of what its source needs beside the project's.
set(_TOLVA_TOOL_TABLE "${PROJECT_BINARY_DIR}/TolvaTools.cmake")
set(_TOLVA_TOOL_TABLE_INCLUDES "${PROJECT_BINARY_DIR}/CMakeFiles/TolvaToolTable")
_tolva_make_tool_table("${_TOLVA_TOOL_TABLE}" "${_TOLVA_TOOL_TABLE_INCLUDES}")
