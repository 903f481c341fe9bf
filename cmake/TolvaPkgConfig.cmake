# tolva_pkgconfig_file(<template> <output>): the ledger library's pkg-config
# file for the install folders CMAKE_INSTALL_LIBDIR and
# CMAKE_INSTALL_INCLUDEDIR. With a relative library folder the file finds the
# prefix from its own place (${pcfiledir}), so the install tree can move;
# absolute folders, as distributions pass them, are written as they are.
function(tolva_pkgconfig_file template output)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(TOLVA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(TOLVA_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
  else()
    cmake_path(SET pc_folder NORMALIZE "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
    string(REPLACE "/" ";" pc_folder "${pc_folder}")
    set(TOLVA_PC_PREFIX "\${pcfiledir}")
    foreach(part IN LISTS pc_folder)
      string(APPEND TOLVA_PC_PREFIX "/..")
    endforeach()
    set(TOLVA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(TOLVA_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
  else()
    set(TOLVA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  endif()
  configure_file("${template}" "${output}" @ONLY)
endfunction()
