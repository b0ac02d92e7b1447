# Packages made by `cpack` in the build tree from the install rules: a Debian
# package that installs under /usr, and a .tar.gz of the same files that can
# be unpacked anywhere, since the program finds its screen commands relative
# to its own executable. A Windows build makes only a .zip, which likewise
# runs where it is unpacked.

if(WIN32)
  set(CPACK_GENERATOR "ZIP")
else()
  set(CPACK_GENERATOR "DEB;TGZ")
endif()
set(CPACK_PACKAGE_NAME korvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORVALE developers")
set(CPACK_PACKAGE_CONTACT "KORVALE developers <korvale@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
An interactive text-console program: type a FROM and a TO position as
degrees, minutes and seconds with tenths, and it shows the flat-earth
distance between them (the method of 47 CFR 73.208(c)) in kilometres,
metres, statute miles and feet, and the bearing clockwise from north, on
one fixed 80x25 screen. It is meant for short distances between positions
read from a satellite positioning receiver.]])
set(CPACK_PACKAGE_FILE_NAME
    "korvale-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
# A Windows build is stripped when it is linked: strip would write the time
# into every executable's header (cmake/mingw-w64-x86_64.cmake).
if(WIN32)
  set(CPACK_STRIP_FILES FALSE)
else()
  set(CPACK_STRIP_FILES TRUE)
endif()

# Debian package: korvale_<version>_<arch>.deb.
set(CPACK_DEBIAN_PACKAGE_NAME korvale)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the shared libraries the program loads. The screen
# commands are static executables; the terminfo database they read comes
# with ncurses-base, which every Debian system has.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# CPack reads this file once for each generator. Only the Debian package is
# rooted at /usr; the archive keeps the bare bin/, libexec/ and share/ layout.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/korvale-cpack-generator.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
]])

include(CPack)
