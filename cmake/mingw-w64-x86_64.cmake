# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# std::thread works). The static libraries the show links come from
# scripts/windows-deps, whose prefix is given as KELMIRAPUT_WIN64_DEPS (a
# cache variable, or the environment variable of that name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT KELMIRAPUT_WIN64_DEPS AND DEFINED ENV{KELMIRAPUT_WIN64_DEPS})
    set(KELMIRAPUT_WIN64_DEPS $ENV{KELMIRAPUT_WIN64_DEPS})
endif()
# try_compile projects run this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELMIRAPUT_WIN64_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${KELMIRAPUT_WIN64_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the prefix's .pc files only, never the machine's own.
if(KELMIRAPUT_WIN64_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} ${KELMIRAPUT_WIN64_DEPS}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# ctest and add_test run the .exe files through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
