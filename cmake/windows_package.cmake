# The zip a Windows user gets: the program without its debugging symbols
# and the README's Windows section as README-Windows.txt, both at the top of
# the archive. scripts/build-windows makes it with cpack -G ZIP.
set(windows_readme ${CMAKE_CURRENT_BINARY_DIR}/README-Windows.txt)
add_custom_command(OUTPUT ${windows_readme}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${windows_readme}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_readme.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/windows_readme.cmake
    COMMENT "Writing README-Windows.txt"
    VERBATIM)
add_custom_target(windows_readme ALL DEPENDS ${windows_readme})

install(TARGETS gloamtest RUNTIME DESTINATION .)
install(FILES ${windows_readme} DESTINATION .)

set(CPACK_PACKAGE_NAME gloamtest)
set(CPACK_PACKAGE_FILE_NAME gloamtest-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
