# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (POSIX thread model, so std::thread and std::mutex
# work) and running the built programs under wine. The third-party libraries built for Windows are found in
# MORVANEL_WINDOWS_PREFIX, and Qt for Windows in MORVANEL_WINDOWS_QT_PREFIX when the window is built (scripts/windows-cross
# builds both there).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix)

if(NOT MORVANEL_WINDOWS_PREFIX AND DEFINED ENV{MORVANEL_WINDOWS_PREFIX})
    set(MORVANEL_WINDOWS_PREFIX "$ENV{MORVANEL_WINDOWS_PREFIX}")
endif()
if(NOT MORVANEL_WINDOWS_QT_PREFIX AND DEFINED ENV{MORVANEL_WINDOWS_QT_PREFIX})
    set(MORVANEL_WINDOWS_QT_PREFIX "$ENV{MORVANEL_WINDOWS_QT_PREFIX}")
endif()
# try_compile projects see the prefixes too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVANEL_WINDOWS_PREFIX MORVANEL_WINDOWS_QT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${MORVANEL_WINDOWS_PREFIX} ${MORVANEL_WINDOWS_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${MORVANEL_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The compiler's own runtime (libstdc++, winpthread) is linked in, so a program needs no mingw DLL beside it; so is
# it into DLLs and into plugins (Qt's platform plugins are modules), which would otherwise want libstdc++-6.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
