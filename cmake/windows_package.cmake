# The zip a Windows user gets: the program without its debugging symbols,
# signed when scripts/build-windows is given a certificate, and the player's
# README-Windows.txt (docs/README-Windows.txt.in), both at the top of the
# archive. scripts/build-windows makes it with cpack -G ZIP.
set(windows_readme ${CMAKE_CURRENT_BINARY_DIR}/README-Windows.txt)
configure_file(${PROJECT_SOURCE_DIR}/docs/README-Windows.txt.in ${windows_readme}
    @ONLY NEWLINE_STYLE CRLF)

install(TARGETS gloamtest RUNTIME DESTINATION .)
install(FILES ${windows_readme} DESTINATION .)

set(CPACK_PACKAGE_NAME gloamtest)
set(CPACK_PACKAGE_FILE_NAME gloamtest-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
# Signing happens in the staging folder, after the strip (which would break
# a signature) and before the zip; the script skips it without a certificate.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/windows_sign.cmake)
set(CPACK_GLOAMTEST_SIGN_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/sign-windows)
set(CPACK_GLOAMTEST_PROGRAM gloamtest${CMAKE_EXECUTABLE_SUFFIX})
include(CPack)
