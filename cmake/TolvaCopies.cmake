# A build holds one copy of Tolva's targets and rules: the first copy of the
# sources that it adds (add_subdirectory, FetchContent). A later copy of the
# sources, or an installed package that find_package() finds after it, uses
# that copy where it is of the same version, and is refused where it is not.
# Included by the project (TolvaSubproject.cmake) and by the installed
# package's config file.
include_guard(GLOBAL)

# _tolva_copy_in_build(<version> <this copy> <out>): <out> is "" where the
# build has no copy of the sources yet; "same" where it has one of <version>,
# after a status line that says that <this copy> ("<version> from <folder>
# (added by <folder>)") uses it; otherwise the reason to refuse <this copy>.
function(_tolva_copy_in_build version this out)
  get_property(first GLOBAL PROPERTY _TOLVA_FIRST_COPY)
  get_property(first_version GLOBAL PROPERTY _TOLVA_FIRST_VERSION)
  if(NOT first)
    set(${out} "" PARENT_SCOPE)
  elseif(first_version STREQUAL version)
    message(STATUS "Tolva ${this}: this build already has Tolva ${first}, and uses that copy")
    set(${out} same PARENT_SCOPE)
  else()
    set(${out} "this build takes two versions of Tolva, ${first} and ${this}; a build holds one copy of its targets and \
rules, so every part of it must take the same version." PARENT_SCOPE)
  endif()
endfunction()

# _tolva_first_copy(<version> <this copy>): this copy of the sources is the
# build's copy.
function(_tolva_first_copy version this)
  set_property(GLOBAL PROPERTY _TOLVA_FIRST_COPY "${this}")
  set_property(GLOBAL PROPERTY _TOLVA_FIRST_VERSION "${version}")
endfunction()
