# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which Qt's
# std::thread and std::mutex need). Qt for the target comes from tools/windows/build-qt.sh: pass
# its prefix as TARSEL_WINDOWS_QT (`make windows` does). The Linguist tools are the host's: they
# run at build time and their .qm output is the same on every system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARSEL_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TARSEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARSEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARSEL_MINGW}-windres)

set(TARSEL_WINDOWS_QT "" CACHE PATH "Qt for Windows, as tools/windows/build-qt.sh built it")
# The compiler checks' own projects read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARSEL_WINDOWS_QT)
if(NOT TARSEL_WINDOWS_QT)
    message(FATAL_ERROR "TARSEL_WINDOWS_QT names no Qt for Windows (tools/windows/build-qt.sh)")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TARSEL_MINGW} ${TARSEL_WINDOWS_QT})
set(CMAKE_PREFIX_PATH ${TARSEL_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's own pkg-config: the host's would find the Linux libtelnet and net-snmp.
set(PKG_CONFIG_EXECUTABLE ${TARSEL_MINGW}-pkg-config CACHE FILEPATH "")
# lupdate and lrelease of the host (qttools5-dev-tools).
set(Qt5LinguistTools_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt5LinguistTools CACHE PATH "")

# The C++ runtime linked in statically would make the programs larger than the three DLLs the
# installer ships beside them; the DLLs are found here for it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE TARSEL_MINGW_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(TARSEL_MINGW_RUNTIME_DIR "${TARSEL_MINGW_LIBSTDCXX}" DIRECTORY)
