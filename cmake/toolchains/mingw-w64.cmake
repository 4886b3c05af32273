# What both MinGW-w64 toolchain files share; GLOAMTEST_MINGW_TARGET names the
# target triplet. GLOAMTEST_WINDOWS_PREFIX (set by scripts/build-windows) is
# where that script installed wxWidgets, libpng and GoogleTest for it, and
# GLOAMTEST_OPENSSL_PREFIX where it installed OpenSSL.

# The posix thread model: its libstdc++ has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${GLOAMTEST_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLOAMTEST_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${GLOAMTEST_MINGW_TARGET}-windres)

# try_compile projects read this file again; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLOAMTEST_WINDOWS_PREFIX GLOAMTEST_OPENSSL_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${GLOAMTEST_MINGW_TARGET} ${GLOAMTEST_WINDOWS_PREFIX}
    ${GLOAMTEST_OPENSSL_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(GLOAMTEST_WINDOWS_PREFIX)
    # Never the host's wx-config, which describes the GTK build.
    set(wxWidgets_CONFIG_EXECUTABLE ${GLOAMTEST_WINDOWS_PREFIX}/bin/wx-config)
endif()

# Only static OpenSSL is built; find_package(OpenSSL) then also links the
# Windows libraries it needs (ws2_32, crypt32) through OpenSSL::Crypto.
set(OPENSSL_USE_STATIC_LIBS TRUE)

# Self-contained programs: the C, C++ and thread runtimes linked in, no DLL
# beside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
