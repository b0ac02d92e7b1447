# The tests and the benchmarks need libraries that the program itself does
# not. KORVALE_BUILD_TESTS and KORVALE_BUILD_BENCHMARKS are ON, OFF or AUTO
# (the default): AUTO builds a part when what it needs is found and otherwise
# leaves it out, saying so in one line; ON fails when something is missing.
# Sets korvale_tests and korvale_benchmarks to ON or OFF.

set(KORVALE_BUILD_TESTS AUTO CACHE STRING
    "Build the test suite: ON, OFF or AUTO (when GoogleTest and Python 3 are found)")
set(KORVALE_BUILD_BENCHMARKS AUTO CACHE STRING
    "Build the Google Benchmark programs: ON, OFF or AUTO (when Google Benchmark is found)")
set_property(CACHE KORVALE_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)
set_property(CACHE KORVALE_BUILD_BENCHMARKS PROPERTY STRINGS AUTO ON OFF)

set(korvale_left_out "")

# korvale_decide_part(<option> <what> <result> <missing>...): <missing> say
# what was not found, each with the Debian packages that bring it.
function(korvale_decide_part option what result)
  string(TOUPPER "${${option}}" mode)
  if(NOT ARGN)
    set(${result} ON PARENT_SCOPE)
    return()
  endif()
  list(JOIN ARGN " and " missing)
  if(mode STREQUAL "AUTO")
    set(${result} OFF PARENT_SCOPE)
    set(korvale_left_out ${korvale_left_out} "${what}: ${missing}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${option} is ${${option}}, but ${what} cannot be built: ${missing}. "
                        "Install it, or configure with -D${option}=AUTO or OFF.")
  endif()
endfunction()

# True when the option is neither OFF nor any other false value.
function(korvale_part_wanted option result)
  string(TOUPPER "${${option}}" mode)
  if(mode STREQUAL "AUTO" OR ${option})
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(korvale_tests OFF)
korvale_part_wanted(KORVALE_BUILD_TESTS wanted)
if(wanted)
  find_package(Python3 QUIET COMPONENTS Interpreter)
  set(missing "")
  if(CMAKE_CROSSCOMPILING)
    # No GoogleTest is installed for the target: tests/ builds it from
    # Debian's sources with the cross compiler.
    set(KORVALE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
        "GoogleTest sources, built for the target in a cross build")
    if(NOT EXISTS ${KORVALE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
      list(APPEND missing "GoogleTest sources not found (Debian package googletest)")
    endif()
  else()
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
      list(APPEND missing "GoogleTest not found (Debian packages libgtest-dev libgmock-dev)")
    endif()
  endif()
  if(NOT Python3_FOUND)
    list(APPEND missing "Python 3 not found (Debian package python3)")
  endif()
  korvale_decide_part(KORVALE_BUILD_TESTS "the tests" korvale_tests ${missing})
endif()

set(korvale_benchmarks OFF)
korvale_part_wanted(KORVALE_BUILD_BENCHMARKS wanted)
if(wanted)
  find_package(benchmark QUIET)
  set(missing "")
  if(NOT benchmark_FOUND)
    list(APPEND missing "Google Benchmark not found (Debian package libbenchmark-dev)")
  endif()
  korvale_decide_part(KORVALE_BUILD_BENCHMARKS "the benchmarks" korvale_benchmarks ${missing})
endif()

if(korvale_left_out)
  list(JOIN korvale_left_out "; " left_out)
  message(STATUS "Left out ${left_out}")
endif()
