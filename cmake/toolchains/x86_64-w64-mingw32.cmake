# Cross-compiles for x86_64-w64-mingw32 with Debian's MinGW-w64 compilers.
# scripts/build-windows passes GLOAMTEST_WINDOWS_PREFIX: the folder where it
# installed wxWidgets, libpng and GoogleTest for this target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GLOAMTEST_MINGW_TARGET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# This machine runs 64-bit Windows programs under Wine (32-bit ones not), so
# CTest starts the test programs through it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-run)
