# Cross-builds the project for 64-bit Windows on Debian with mingw-w64 (GCC with POSIX threads,
# Debian's g++-mingw-w64-x86-64-posix, so that std::thread and std::mutex are there):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
# scripts/build-windows.sh does that. C++20 comes from the project itself.
#
# Executables are linked statically (the C++ runtime, libgcc and winpthread inside), so the .exe
# alone is what ships: it needs nothing but the DLLs every Windows has.
#
# The target is Windows 10, version 1607 or later: long paths beyond MAX_PATH for programs that
# declare themselves long-path aware, the console's virtual terminal mode (colours), and the
# extended rename (FileRenameInfoEx) exist only there. Windows 7 and 8.1 are out of support.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 10.0)

set(zr_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zr_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zr_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zr_mingw}-windres)

# Libraries, headers and packages come from the mingw-w64 tree alone, never from the build
# machine's own /usr; programs (the build's tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${zr_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 10 1607 (NTDDI_WIN10_RS1) as the oldest system the headers offer calls for.
set(zr_windows_version "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DNTDDI_VERSION=0x0A000002")
set(CMAKE_C_FLAGS_INIT "${zr_windows_version}")
set(CMAKE_CXX_FLAGS_INIT "${zr_windows_version}")
set(CMAKE_RC_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
