# The Windows installer (NSIS) and a ZIP of the same files, built on Linux by
# scripts/package-windows.sh. Both hold the three programs, the toolkit's DLLs with the windows
# platform and style plugins, the compiler's runtime DLLs and the toolkit's Japanese translation;
# the installer adds a Start menu entry and makes setting files (.QDP70) open in the program.

set(queld_windows_dir ${CMAKE_CURRENT_LIST_DIR})

# The icon and version in the program's own resources, for Explorer and the taskbar.
enable_language(RC)
configure_file(${queld_windows_dir}/queldbld.rc.in ${CMAKE_BINARY_DIR}/queldbld.rc @ONLY)
target_sources(queldbld PRIVATE ${CMAKE_BINARY_DIR}/queldbld.rc)

# Packaging builds only what it installs (scripts/package-windows.sh names the programs): the
# tests of a Release build would run under Wine while they build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Everything in one folder: Windows finds DLLs beside the program, the toolkit its plugins in
# subfolders there; qt.conf keeps it from looking anywhere else.
install(TARGETS queldbld queldctl queld-recorder-sim RUNTIME DESTINATION .)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network
        RUNTIME DESTINATION .)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin LIBRARY DESTINATION platforms)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin LIBRARY DESTINATION styles)
install(FILES ${queld_windows_dir}/qt.conf ${queld_windows_dir}/queldbld.ico DESTINATION .)
# The schema of the settings as text, beside the programs.
install(FILES ${PROJECT_SOURCE_DIR}/src/core/text/queld-settings.schema.json DESTINATION .)

foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    # The toolchain's stripped copies, else the compiler's own.
    set(path "${QUELD_WINDOWS_PREFIX}/mingw-runtime/${dll}")
    if(NOT QUELD_WINDOWS_PREFIX OR NOT EXISTS "${path}")
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler's runtime ${dll} is not found")
    endif()
    install(FILES "${path}" DESTINATION .)
endforeach()

find_file(QUELD_QTBASE_JA qtbase_ja.qm
          PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" /usr/share/qt6/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUELD_QTBASE_JA)
    message(FATAL_ERROR "qtbase_ja.qm is not found (Debian: qt6-translations-l10n)")
endif()
install(FILES ${QUELD_QTBASE_JA} DESTINATION translations)

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME queldbld)
set(CPACK_PACKAGE_VENDOR "QUELDBLD team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration tool for QUELD paperless recorders")
set(CPACK_PACKAGE_INSTALL_DIRECTORY QUELDBLD)
set(CPACK_PACKAGE_FILE_NAME queldbld-${PROJECT_VERSION}-windows-x64)
# The licence page shows the project's own terms, those the Linux package ships.
configure_file(${queld_windows_dir}/../linux/copyright ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt)
set(CPACK_PACKAGE_EXECUTABLES queldbld QUELDBLD)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME QUELDBLD)
set(CPACK_NSIS_DISPLAY_NAME QUELDBLD)
set(CPACK_NSIS_INSTALLED_ICON_NAME queldbld.exe)
set(CPACK_NSIS_MUI_ICON ${queld_windows_dir}/queldbld.ico)
set(CPACK_NSIS_MUI_UNIICON ${queld_windows_dir}/queldbld.ico)
set(CPACK_NSIS_CONTACT "queldbld@localhost")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer like the program: it runs where the program runs, Wine's wine64 included.
set(CPACK_NSIS_EXECUTABLE ${queld_windows_dir}/makensis-amd64.sh)
# The file type's name is Japanese in a Japanese installer: the script is UTF-8.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "!include /CHARSET=UTF8 \"${queld_windows_dir}/file-type-install.nsh\"")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!include \"${queld_windows_dir}/file-type-uninstall.nsh\"")
include(CPack)
