# Installation on Linux and the Debian package: the three programs, their manual pages, the menu
# entry, the icon and the file type of setting files. Included by the top-level CMakeLists.txt.

include(GNUInstallDirs)

set(queld_linux ${CMAKE_CURRENT_LIST_DIR})
set(queld_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/queldbld)

# Installed programs find Qt where the system keeps it, not beside themselves.
set_target_properties(queldbld queldctl queld-recorder-sim PROPERTIES INSTALL_RPATH "")
install(TARGETS queldbld queldctl queld-recorder-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${queld_linux}/queldbld.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/src/res/queldbld.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${PROJECT_SOURCE_DIR}/src/res/queldbld-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME queldbld.png)
install(FILES ${queld_linux}/queldbld-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME queldbld.xml)
install(FILES ${queld_linux}/copyright DESTINATION ${queld_doc_dir})
# The schema of the settings as text, for editors that complete and check keys.
install(FILES ${PROJECT_SOURCE_DIR}/src/core/text/queld-settings.schema.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/queldbld)
# The Ansible collection queld.recorder, where Debian's ansible-core looks for collections.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/integrations/ansible/ansible_collections
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ansible/collections
        PATTERN __pycache__ EXCLUDE)
install(FILES ${queld_linux}/queldbld.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME queldbld)
install(FILES ${queld_linux}/queldctl.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME queldctl)

# Manual pages and the changelog, compressed the way Debian keeps them (gzip -9n: no name and no
# time in the header, so that builds repeat byte for byte).
find_program(QUELD_GZIP gzip REQUIRED)
set(queld_compressed)
foreach(source queldbld.1 queldctl.1 queld-recorder-sim.1 changelog)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/packaging/${source})
    add_custom_command(OUTPUT ${copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${queld_linux}/${source} ${copy}
                       COMMAND ${QUELD_GZIP} -9nf ${copy}
                       DEPENDS ${queld_linux}/${source}
                       COMMENT "Compressing ${source}"
                       VERBATIM)
    list(APPEND queld_compressed ${copy}.gz)
endforeach()
add_custom_target(queld_packaging_docs ALL DEPENDS ${queld_compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/queldbld.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/packaging/queldctl.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/packaging/queld-recorder-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${queld_doc_dir})

# A plain install (no DESTDIR, as "sudo cmake --install") refreshes the desktop's caches itself, so
# that setting files open in the program at once; the package leaves that to dpkg's triggers.
configure_file(${queld_linux}/RefreshDesktopCaches.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/RefreshDesktopCaches.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/packaging/RefreshDesktopCaches.cmake)

# The Debian package.
set(QUELD_PACKAGE_MAINTAINER "QUELDBLD team <queldbld@example.com>"
    CACHE STRING "Maintainer of the Debian package: a name and a mail address")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME queldbld)
set(CPACK_PACKAGE_VENDOR "QUELDBLD team")
set(CPACK_PACKAGE_CONTACT ${QUELD_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for QUELD paperless recorders")
# The extended description as dpkg shows it: lines of at most 79 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "QUELDBLD edits the whole configuration of a QUELD networked paperless"
    "recorder: system, network, storing and display settings, input and"
    "function pens, alarms, display pen groups and comments. It reads and"
    "writes setting files, including the two older versions, exchanges the"
    "configuration with a recorder over TCP, starts and stops recording"
    "remotely, exports a bilingual CSV report and creates the data files of a"
    "CF card. It speaks Japanese on a Japanese system and English elsewhere."
    "."
    "The package also holds queldctl, a command-line companion for the same"
    "jobs without a display, and queld-recorder-sim, a stand-in recorder for"
    "trials and tests.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY queldbld)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A Japanese window needs both a Japanese font and the toolkit's Japanese texts, an English one
# neither; both are recommended, so an install without recommends is English-only throughout.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-japanese-gothic, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
# dpkg's triggers refresh the caches for the package; a plain install's script must see that it is
# being packaged, which DESTDIR tells it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
