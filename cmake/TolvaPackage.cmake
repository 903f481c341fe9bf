# The installed package: find_package(Tolva CONFIG) finds the tools and the
# ledger library as imported targets, with a version file and the build rules.
include(CMakePackageConfigHelpers)

set(TOLVA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tolva)
install(EXPORT TolvaTargets NAMESPACE Tolva:: DESTINATION ${TOLVA_PACKAGE_DIR})
configure_package_config_file(cmake/TolvaConfig.cmake.in ${PROJECT_BINARY_DIR}/TolvaConfig.cmake
  INSTALL_DESTINATION ${TOLVA_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TolvaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TolvaConfig.cmake ${PROJECT_BINARY_DIR}/TolvaConfigVersion.cmake
              cmake/TolvaGenerate.cmake cmake/TolvaRunTool.cmake generators/generators.def
        DESTINATION ${TOLVA_PACKAGE_DIR})

install(DIRECTORY man/ DESTINATION ${CMAKE_INSTALL_MANDIR})

# pkg-config, for builds that do not use CMake.
include(cmake/TolvaPkgConfig.cmake)
tolva_pkgconfig_file(cmake/tolva-ledger.pc.in ${PROJECT_BINARY_DIR}/tolva-ledger.pc)
install(FILES ${PROJECT_BINARY_DIR}/tolva-ledger.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
