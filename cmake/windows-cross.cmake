# The project's cross build for Windows (preset "windows"), on the toolchain that
# scripts/windows-toolchain.sh builds: its folder comes from QUELD_WINDOWS_PREFIX (a cache entry or
# the environment), else the cache's "current" link. Windows programs run under Wine through
# wine-run.sh: test discovery, ctest and try_run.
if(NOT QUELD_WINDOWS_PREFIX)
    if(NOT "$ENV{QUELD_WINDOWS_PREFIX}" STREQUAL "")
        set(QUELD_WINDOWS_PREFIX "$ENV{QUELD_WINDOWS_PREFIX}")
    elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(QUELD_WINDOWS_PREFIX "$ENV{XDG_CACHE_HOME}/queld-windows/current")
    else()
        set(QUELD_WINDOWS_PREFIX "$ENV{HOME}/.cache/queld-windows/current")
    endif()
    # The build keeps using the toolchain it was configured with, even when "current" moves on.
    get_filename_component(QUELD_WINDOWS_PREFIX "${QUELD_WINDOWS_PREFIX}" REALPATH)
    set(QUELD_WINDOWS_PREFIX "${QUELD_WINDOWS_PREFIX}" CACHE PATH "Windows toolchain folder")
endif()
if(NOT EXISTS "${QUELD_WINDOWS_PREFIX}/complete")
    message(FATAL_ERROR "No Windows toolchain in '${QUELD_WINDOWS_PREFIX}': run "
                        "scripts/windows-toolchain.sh first, and configure a new build folder "
                        "when the toolchain has changed")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUELD_WINDOWS_PREFIX)

# The compilers from this checkout; the toolkit's toolchain file adds its own prefix to the
# search roots, which hides everything else unless named here.
set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-posix.cmake")
set(QT_ADDITIONAL_PACKAGES_PREFIX_PATH "${QUELD_WINDOWS_PREFIX}/gtest;${QUELD_WINDOWS_PREFIX}/yaml-cpp")
include("${QUELD_WINDOWS_PREFIX}/qt/lib/cmake/Qt6/qt.toolchain.cmake")

set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${QUELD_WINDOWS_PREFIX};${CMAKE_BINARY_DIR}/wine-prefix")
