# What the Windows x64 cross-build (MinGW-w64, cmake/MinGW-w64-x86_64.cmake) needs beyond the Linux build.
# scripts/build-windows.sh configures it; the sources are the same.

set(CARVELLE_WINDOWS_DEPS "" CACHE PATH
    "Prefix of the static MinGW-w64 libpng and libjpeg that scripts/build-windows-deps.sh builds")
set(mingw_root "${CMAKE_FIND_ROOT_PATH}")

# The plug-in and the test programs carry the C and C++ runtimes (and winpthreads) inside: a host loads the
# bundle's one DLL, with nothing beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
# Without its symbols the release DLL is a fifth smaller.
add_link_options($<$<CONFIG:Release>:-s>)

# Debian's JUCE has its bundled zlib, libpng and libjpeg removed. Static libraries only: FindZLIB would pick
# MinGW's import library libz.dll.a, which puts a second zlib (and a second deflate) in the link.
foreach(library IN ITEMS "${CARVELLE_WINDOWS_DEPS}/lib/libpng16.a" "${CARVELLE_WINDOWS_DEPS}/lib/libjpeg.a"
                         "${mingw_root}/lib/libz.a")
    if(NOT EXISTS "${library}")
        message(FATAL_ERROR "${library} is missing: run scripts/build-windows.sh, which builds it")
    endif()
endforeach()
target_include_directories(juce_graphics INTERFACE "${CARVELLE_WINDOWS_DEPS}/include")
target_link_libraries(juce_graphics INTERFACE
    "${CARVELLE_WINDOWS_DEPS}/lib/libpng16.a" "${CARVELLE_WINDOWS_DEPS}/lib/libjpeg.a")
target_link_libraries(juce_core INTERFACE "${mingw_root}/lib/libz.a")

# nlohmann-json's package points at /usr/include, which would put the Linux C library's headers in front of
# MinGW's: the target gets a folder that holds nlohmann/ alone.
get_target_property(nlohmann_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
list(GET nlohmann_include 0 nlohmann_include)
set(nlohmann_only "${CMAKE_BINARY_DIR}/nlohmann-include")
file(MAKE_DIRECTORY "${nlohmann_only}")
file(CREATE_LINK "${nlohmann_include}/nlohmann" "${nlohmann_only}/nlohmann" SYMBOLIC)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${nlohmann_only}")

# Debian has no MinGW GoogleTest: it builds from the sources libgtest-dev installs.
if(CARVELLE_BUILD_TESTS)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()
