# Tolva as a part of a larger build (add_subdirectory, FetchContent), which
# may take it more than once: two parts of a project that each bring a copy.
#  - Its targets and build rules exist once in a build. The first copy is
#    built; a later copy of the same version uses it, with a status line that
#    says so (TOLVA_COPY_IN_USE is then set: CMakeLists.txt stops there); a
#    copy of another version stops configuration, naming both.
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

get_directory_property(_tolva_added_by PARENT_DIRECTORY)
set(_tolva_this_copy "${PROJECT_VERSION} from ${PROJECT_SOURCE_DIR} (added by ${_tolva_added_by})")
get_property(_tolva_first_copy GLOBAL PROPERTY _TOLVA_FIRST_COPY)
if(NOT _tolva_first_copy)
  set_property(GLOBAL PROPERTY _TOLVA_FIRST_COPY "${_tolva_this_copy}")
  set_property(GLOBAL PROPERTY _TOLVA_FIRST_VERSION "${PROJECT_VERSION}")
  return()
endif()
get_property(_tolva_first_version GLOBAL PROPERTY _TOLVA_FIRST_VERSION)
if(NOT _tolva_first_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "Tolva: this build takes two versions of Tolva, ${_tolva_first_copy} and ${_tolva_this_copy}; "
                      "a build holds one copy of its targets and rules, so every part of it must take the same "
                      "version.")
endif()
message(STATUS "Tolva ${_tolva_this_copy}: this build already has Tolva ${_tolva_first_copy}, and uses that copy")
set(TOLVA_COPY_IN_USE TRUE)
