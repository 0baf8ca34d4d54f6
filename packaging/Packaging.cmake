# Installation layout and the Debian package. Included at the end of the top-level CMakeLists.txt,
# after every program has stated its own install(TARGETS ...).

include(GNUInstallDirs)

set(PELVARO_PACKAGE_NAME pelvaro)
set(PELVARO_HELP_DEST ${CMAKE_INSTALL_DATADIR}/pelvaro/help)
set(PELVARO_DOC_DEST ${CMAKE_INSTALL_DATADIR}/doc/${PELVARO_PACKAGE_NAME})
set(PELVARO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The programs look for their help pages beside themselves or in ../share/pelvaro/help.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${PELVARO_HELP_DEST})

if(UNIX AND NOT APPLE)
    install(FILES ${PELVARO_PACKAGING_DIR}/sarvik.desktop ${PELVARO_PACKAGING_DIR}/lumeno.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # Sarvik belongs in the tray from the moment a user logs in; sessions read /etc/xdg only.
    install(FILES ${PELVARO_PACKAGING_DIR}/sarvik-autostart.desktop
            DESTINATION /etc/xdg/autostart RENAME sarvik.desktop)
    install(FILES ${PROJECT_SOURCE_DIR}/src/reports/app/resources/Lumeno.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME lumeno.png)
    install(FILES ${PELVARO_PACKAGING_DIR}/icons/sarvik.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

    # One archiver, or one per printer from the template (sarvikd@kasa1 reads /var/lib/pelvaro/kasa1.conf).
    install(FILES ${PELVARO_PACKAGING_DIR}/sarvikd.service ${PELVARO_PACKAGING_DIR}/sarvikd@.service
            DESTINATION lib/systemd/system)
    install(FILES ${PELVARO_PACKAGING_DIR}/sarvikd.conf.example DESTINATION ${PELVARO_DOC_DEST})

    # Manual pages of the installed programs, compressed as Debian keeps them. They are Polish:
    # under man/pl for a Polish locale, and the same pages under man/man1 for every other one.
    find_program(PELVARO_GZIP gzip)
    set(man_pages)
    foreach(page Sarvik.1 sarvikd.1 Lumeno.1 lumeno-cli.1)
        set(source ${PELVARO_PACKAGING_DIR}/man/${page})
        if(PELVARO_GZIP)
            set(copy ${CMAKE_BINARY_DIR}/packaging/man/${page})
            add_custom_command(OUTPUT ${copy}.gz
                               COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                               COMMAND ${PELVARO_GZIP} -9nf ${copy}
                               DEPENDS ${source} VERBATIM)
            list(APPEND man_pages ${copy}.gz)
        else()
            list(APPEND man_pages ${source})
        endif()
    endforeach()
    add_custom_target(pelvaro_man_pages ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1)
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Redraws icons/sarvik.png from the program's own icon (run by hand under any platform plugin:
# QT_QPA_PLATFORM=offscreen sarvik_draw_icon packaging/icons).
if(TARGET sarvik_ui)
    add_executable(sarvik_draw_icon EXCLUDE_FROM_ALL ${PELVARO_PACKAGING_DIR}/icons/DrawSarvikIcon.cpp)
    target_link_libraries(sarvik_draw_icon PRIVATE sarvik_ui)
endif()

set(CPACK_PACKAGE_NAME ${PELVARO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Maltorvia")
set(CPACK_PACKAGE_CONTACT "Maltorvia")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Electronic copy of a fiscal printer: archiver (Sarvik, sarvikd) and reports (Lumeno, lumeno-cli)")
set(CPACK_PACKAGE_DESCRIPTION
    "Sarvik keeps the electronic copy of every printout of a Tervio 38KX fiscal printer, received over\n\
a serial link, with SHA-1 digest files and medium keys; sarvikd is the same archiver as a service.\n\
Lumeno rebuilds periodic fiscal reports, receipts and sales searches from the archive; lumeno-cli\n\
gives the same reports in a terminal, as text or PDF, and checks media.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(PELVARO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PELVARO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The platform plugins and Qt's Polish texts are loaded at run time, so no library dependency
    # names them.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, libqt6printsupport6, libqt6serialport6, \
libxlsxwriter4, qt6-qpa-plugins, qt6-translations-l10n")
endif()
# Report pages use a Courier New compatible font when one is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PELVARO_PACKAGING_DIR}/debian/postinst ${PELVARO_PACKAGING_DIR}/debian/prerm
    ${PELVARO_PACKAGING_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
