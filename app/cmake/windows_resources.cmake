# What the Windows program's resources (app/gloamtest.rc) need generated:
# its manifest, for the target's processor (gloamtest.manifest.in), and the
# values of its version information (windows_version.h.in): the project's
# version, the one --version prints, and GLOAMTEST_COMPANY_NAME.

# The manifest names the processor the program is built for.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(GLOAMTEST_MANIFEST_ARCHITECTURE amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(GLOAMTEST_MANIFEST_ARCHITECTURE x86)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(GLOAMTEST_MANIFEST_ARCHITECTURE arm64)
else()
    message(FATAL_ERROR "no manifest processor name for '${CMAKE_SYSTEM_PROCESSOR}'")
endif()

# Windows versions have four numbers; the project's parts not given are 0.
set(version_numbers)
foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
        set(number 0)
    endif()
    list(APPEND version_numbers ${number})
endforeach()
list(JOIN version_numbers "." GLOAMTEST_VERSION_DOTTED)
list(JOIN version_numbers "," GLOAMTEST_VERSION_COMMAS)

# The name goes into resource strings as it is: no quote or backslash to
# escape there.
if(GLOAMTEST_COMPANY_NAME MATCHES "[\"\\\\]")
    message(FATAL_ERROR "GLOAMTEST_COMPANY_NAME may not hold a quote or a backslash")
endif()

set(manifest ${CMAKE_CURRENT_BINARY_DIR}/gloamtest.manifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/gloamtest.manifest.in ${manifest} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows_version.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/windows_version.h @ONLY)
# The resource compiler reads these files, but CMake does not know it.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/gloamtest.rc PROPERTIES OBJECT_DEPENDS
    "${manifest};${CMAKE_CURRENT_BINARY_DIR}/windows_version.h;${CMAKE_CURRENT_SOURCE_DIR}/application_icon.rc;${CMAKE_CURRENT_SOURCE_DIR}/icons/gloamtest.ico")
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/application_icon.rc PROPERTIES
    OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/icons/gloamtest.ico)
