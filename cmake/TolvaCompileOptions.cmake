# Compile options shared by every target of the tool suite.
add_library(tolva_options INTERFACE)
add_library(Tolva::options ALIAS tolva_options)
target_compile_options(tolva_options INTERFACE
  -Wall -Wextra -Wpedantic -Wformat=2 -Wshadow -Wcast-qual)

if(TOLVA_SANITIZE)
  set(TOLVA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(tolva_options INTERFACE ${TOLVA_SANITIZER_FLAGS})
  target_link_options(tolva_options INTERFACE ${TOLVA_SANITIZER_FLAGS})
endif()

# tolva_tool(<name> SOURCES ...): one of the installed command-line tools.
function(tolva_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 TOOL "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${TOOL_SOURCES})
  target_link_libraries(${name} PRIVATE tolva_options ${TOOL_LIBRARIES})
  if(TOLVA_STATIC_RUNTIME AND NOT TOLVA_SANITIZE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
