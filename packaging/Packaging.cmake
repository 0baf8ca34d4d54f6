# Installation layout. Included at the end of the top-level CMakeLists.txt, after every program
# has stated its own install(TARGETS ...). The Debian package is built by debhelper from these
# rules (packaging/debian, scripts/package).

include(GNUInstallDirs)

set(PELVARO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The programs look for their help pages beside themselves or in ../share/pelvaro/help.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pelvaro/help)

if(UNIX AND NOT APPLE)
    install(FILES ${PELVARO_PACKAGING_DIR}/sarvik.desktop ${PELVARO_PACKAGING_DIR}/lumeno.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # Sarvik belongs in the tray from the moment a user logs in; sessions read /etc/xdg only.
    install(FILES ${PELVARO_PACKAGING_DIR}/sarvik-autostart.desktop
            DESTINATION /etc/xdg/autostart RENAME sarvik.desktop)
    # Icons at the sizes software centres and menus ask for, and the SVG they are rendered from.
    install(DIRECTORY ${PELVARO_PACKAGING_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(DIRECTORY ${PELVARO_PACKAGING_DIR}/metainfo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The service's settings template (a conffile of the package; it is given to the group pelvaro
    # when the package is configured) and its units, written at install time so that ExecStart
    # names the folder the programs went to.
    install(FILES ${PELVARO_PACKAGING_DIR}/sarvikd.conf DESTINATION /etc/pelvaro)
    install(CODE "set(PELVARO_UNIT_TEMPLATE \"${PELVARO_PACKAGING_DIR}/sarvikd.service.in\")
                  set(PELVARO_UNIT_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
                  include(\"${PELVARO_PACKAGING_DIR}/InstallUnits.cmake\")")

    # Manual pages of the installed programs (the tools' pages are not installed: neither are the
    # tools). They are Polish: under man/pl for a Polish locale, and the same pages under man/man1
    # for every other one (the package compresses them).
    set(man_pages)
    foreach(program Sarvik sarvikd Lumeno lumeno-cli)
        list(APPEND man_pages ${PELVARO_PACKAGING_DIR}/man/${program}.1)
    endforeach()
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1)
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
