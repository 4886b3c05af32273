# Cross-compiles for i686-w64-mingw32 with Debian's MinGW-w64 compilers.
# scripts/build-windows passes GLOAMTEST_WINDOWS_PREFIX: the folder where it
# installed wxWidgets, libpng and GoogleTest for this target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GLOAMTEST_MINGW_TARGET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
