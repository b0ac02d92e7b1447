# Archives made by `cpack` in the build tree from the install rules: a
# .tar.gz of the bare bin/, libexec/ and share/ layout that can be unpacked
# anywhere, since the program finds its screen commands relative to its own
# executable, and from a Windows build a .zip that likewise runs where it is
# unpacked. The Debian package is built from debian/ with dpkg-buildpackage
# (scripts/build-deb).

if(WIN32)
  set(CPACK_GENERATOR "ZIP")
else()
  set(CPACK_GENERATOR "TGZ")
endif()
set(CPACK_PACKAGE_NAME korvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORVALE developers")
set(CPACK_PACKAGE_CONTACT "KORVALE developers <korvale@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME
    "korvale-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
# A Windows build is stripped when it is linked: strip would write the time
# into every executable's header (cmake/mingw-w64-x86_64.cmake).
if(WIN32)
  set(CPACK_STRIP_FILES FALSE)
else()
  set(CPACK_STRIP_FILES TRUE)
endif()

include(CPack)
