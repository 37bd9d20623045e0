# Cross-builds for Windows x64 with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix, libz-mingw-w64-dev):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake -DCARVELLE_WINDOWS_DEPS=<prefix>
# scripts/build-windows.sh does this. The posix-thread compilers are the ones with std::thread and std::mutex,
# which JUCE needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are looked for on the build machine too: JUCE's package brings the modules' sources and the Linux
# juceaide, which generates the binary data of the cross-build. Debian keeps it in the multiarch folder, which
# a Windows target does not search by itself.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list(APPEND CMAKE_PREFIX_PATH /usr/lib/x86_64-linux-gnu/cmake)

# Test programs run through Wine: CTest and GoogleTest's test listing call them through this emulator.
# Debian installs wine64 outside PATH.
find_program(CARVELLE_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CARVELLE_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CARVELLE_WINE64}")
endif()
