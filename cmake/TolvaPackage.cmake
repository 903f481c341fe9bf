# The installed package: find_package(Tolva CONFIG) finds the tools and the
# ledger library as imported targets, with a version file and the build rules.
# A cross build that runs the tools of TOLVA_HOST_TOOLS_DIR installs no
# tools of its own. Installed only with TOLVA_INSTALL (by default
# when this is the top-level project, not when a parent adds it with
# add_subdirectory or FetchContent).
include(CMakePackageConfigHelpers)

if(NOT TOLVA_INSTALL)
  return()
endif()

set(TOLVA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tolva)
install(EXPORT TolvaTargets NAMESPACE Tolva:: DESTINATION ${TOLVA_PACKAGE_DIR})
configure_package_config_file(cmake/TolvaConfig.cmake.in ${PROJECT_BINARY_DIR}/TolvaConfig.cmake
  INSTALL_DESTINATION ${TOLVA_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TolvaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TolvaConfig.cmake ${PROJECT_BINARY_DIR}/TolvaConfigVersion.cmake
              cmake/TolvaGenerate.cmake cmake/TolvaRunTool.cmake cmake/TolvaCopies.cmake ${_TOLVA_TOOL_TABLE}
        DESTINATION ${TOLVA_PACKAGE_DIR})

# The tools' manual pages (sections 1 and 7) and the version of the
# installed tools, in share/tolva/ beside their bin/ folder (bin/ holds
# programs alone): a build that runs them from TOLVA_HOST_TOOLS_DIR checks
# that they are of its package's version. A cross build that leaves the
# tools out has neither.
if(_tolva_target_tools)
  install(DIRECTORY man/man1 man/man7 DESTINATION ${CMAKE_INSTALL_MANDIR})
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tolva-tools.version CONTENT "${PROJECT_VERSION}\n")
  install(FILES ${PROJECT_BINARY_DIR}/tolva-tools.version DESTINATION ${CMAKE_INSTALL_DATADIR}/tolva)
endif()

install(DIRECTORY man/man3 DESTINATION ${CMAKE_INSTALL_MANDIR})

# pkg-config, for builds that do not use CMake.
include(cmake/TolvaPkgConfig.cmake)
tolva_pkgconfig_file(cmake/tolva-ledger.pc.in ${PROJECT_BINARY_DIR}/tolva-ledger.pc)
install(FILES ${PROJECT_BINARY_DIR}/tolva-ledger.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
