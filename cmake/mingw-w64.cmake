# Cross-build for 64-bit Windows with Debian's MinGW-w64 (the posix-threads compilers, which
# give std::thread and std::mutex), tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TREVALO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TREVALO_MINGW_TRIPLE}-gcc-posix ${TREVALO_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TREVALO_MINGW_TRIPLE}-g++-posix
             ${TREVALO_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TREVALO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TREVALO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# MinGW's GCC 12 reports false -Wrestrict overlaps inside std::string's own inlined code
# (GCC bug 105651); the native build keeps the warning.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Static runtime: the executables need no MinGW DLLs beside them, under Wine or on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine; CTest and gtest_discover_tests take this as the emulator,
# through a wrapper that starts again a program Wine failed to start (cmake/wine-run).
find_program(TREVALO_WINE NAMES wine wine64)
if(TREVALO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env TREVALO_WINE=${TREVALO_WINE}
                                    ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
