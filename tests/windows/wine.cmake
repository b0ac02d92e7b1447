# Tests of a Windows build run under Wine, in a Wine prefix of the build
# tree's own, made once by the first test. WINEDEBUG=-all keeps Wine's own
# notes off the programs' error output, and the overrides stop Wine from
# offering to install Mono and Gecko, which nothing here needs.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The tests of a cross build need Wine as the emulator (see cmake/mingw-w64-x86_64.cmake)")
endif()
set(KORVALE_WINE_ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=")

# The first test makes the prefix and starts a server that stays for the
# whole run (see the script); the last one stops it.
find_program(KORVALE_WINESERVER wineserver REQUIRED)
add_test(NAME wine_prefix
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/start_wine_server.sh
                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${KORVALE_WINESERVER})
set_tests_properties(wine_prefix PROPERTIES
                     ENVIRONMENT "${KORVALE_WINE_ENVIRONMENT}"
                     FIXTURES_SETUP wine_prefix
                     TIMEOUT 300)
add_test(NAME wine_server_stop COMMAND sh -c "\"$1\" -k; exit 0" sh ${KORVALE_WINESERVER})
set_tests_properties(wine_server_stop PROPERTIES
                     ENVIRONMENT "${KORVALE_WINE_ENVIRONMENT}"
                     FIXTURES_CLEANUP wine_prefix)

# korvale_wine_test(<test>...): run in that prefix, after it exists.
function(korvale_wine_test)
  set_tests_properties(${ARGN} PROPERTIES
                       ENVIRONMENT "${KORVALE_WINE_ENVIRONMENT}"
                       FIXTURES_REQUIRED wine_prefix)
endfunction()
