# GNU MPFR on the build machine (Debian package libmpfr-dev): the reference
# that the correctly rounded cos and atan2 are checked against, by the tools
# that made the test tables and by a live comparison in the tests. Never
# needed by the program, and never looked for in a cross build. Sets
# korvale_mpfr to ON with the target korvale_mpfr when found.
set(korvale_mpfr OFF)
if(NOT CMAKE_CROSSCOMPILING)
  find_path(KORVALE_MPFR_INCLUDE_DIR mpfr.h)
  find_library(KORVALE_MPFR_LIBRARY mpfr)
  find_library(KORVALE_GMP_LIBRARY gmp)
  if(KORVALE_MPFR_INCLUDE_DIR AND KORVALE_MPFR_LIBRARY AND KORVALE_GMP_LIBRARY)
    add_library(korvale_mpfr INTERFACE)
    target_include_directories(korvale_mpfr SYSTEM INTERFACE ${KORVALE_MPFR_INCLUDE_DIR})
    target_link_libraries(korvale_mpfr INTERFACE ${KORVALE_MPFR_LIBRARY} ${KORVALE_GMP_LIBRARY})
    set(korvale_mpfr ON)
  else()
    message(STATUS "MPFR not found (Debian package libmpfr-dev): the live comparisons "
                   "with it and the tools that made the test tables are left out")
  endif()
endif()
