# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads).
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DLUMAR_WINDOWS_DEPS=<prefix> -DLUMAR_WINDOW=OFF
#
# LUMAR_WINDOWS_DEPS is the prefix scripts/build-windows.sh fills with the libraries Debian
# ships only for Linux (Clipper, Duktape, pugixml, GoogleTest), built for Windows, with their
# pkg-config files, and an include folder holding only the header-only libraries (boost/,
# CGAL/, nlohmann/) so the Linux system headers never reach the cross compiler.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMAR_WINDOWS_DEPS)
if(NOT LUMAR_WINDOWS_DEPS)
  message(FATAL_ERROR "mingw-w64.cmake: set LUMAR_WINDOWS_DEPS (scripts/build-windows.sh does)")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${LUMAR_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${LUMAR_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The header-only libraries, described by the configs beside this file.
set(CGAL_DIR "${CMAKE_CURRENT_LIST_DIR}/mingw-w64" CACHE PATH "" FORCE)
set(nlohmann_json_DIR "${CMAKE_CURRENT_LIST_DIR}/mingw-w64" CACHE PATH "" FORCE)

# Programs that run on a bare Windows (or Wine) without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
