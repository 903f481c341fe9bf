# Tolva as a part of a larger build (add_subdirectory, FetchContent), which
# may take it more than once: two parts of a project that each bring a copy.
#  - Its targets and build rules exist once in a build (TolvaCopies.cmake).
#    The first copy is built; a later copy of the same version uses it, with
#    a status line that says so (TOLVA_COPY_IN_USE is then set:
#    CMakeLists.txt stops there); a copy of another version stops
#    configuration, naming both.
#  - find_package(Tolva) after FetchContent's OVERRIDE_FIND_PACKAGE finds the
#    copy of the build through FetchContent's redirection, whose own version
#    file accepts any version: this project replaces it with the installed
#    package's rule (SameMajorVersion), so that a request for another version
#    fails and Tolva_VERSION is set.
# Included by CMakeLists.txt right after project(), before any target.

set(TOLVA_COPY_IN_USE FALSE)
if(PROJECT_IS_TOP_LEVEL)
  return()
endif()

if(EXISTS "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/tolva-config.cmake")
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file("${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/tolva-config-version.cmake"
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/TolvaCopies.cmake")
get_directory_property(_tolva_added_by PARENT_DIRECTORY)
set(_tolva_this_copy "${PROJECT_VERSION} from ${PROJECT_SOURCE_DIR} (added by ${_tolva_added_by})")
_tolva_copy_in_build(${PROJECT_VERSION} "${_tolva_this_copy}" _tolva_verdict)
if(_tolva_verdict STREQUAL "")
  _tolva_first_copy(${PROJECT_VERSION} "${_tolva_this_copy}")
elseif(_tolva_verdict STREQUAL "same")
  set(TOLVA_COPY_IN_USE TRUE)
else()
  message(FATAL_ERROR "Tolva: ${_tolva_verdict}")
endif()
