# Run by "cmake --install": writes the systemd units of sarvikd from sarvikd.service.in, with
# ExecStart in the binary folder of the prefix being installed to. sarvikd.service reads
# /etc/pelvaro/sarvikd.conf; the template sarvikd@NAME.service reads /etc/pelvaro/NAME.conf.

set(unit_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
set(UNIT_BINDIR "${CMAKE_INSTALL_PREFIX}/${PELVARO_UNIT_BINDIR}")
file(MAKE_DIRECTORY "${unit_dir}")
foreach(unit sarvikd sarvikd@)
    if(unit STREQUAL "sarvikd")
        set(UNIT_DESCRIPTION "Sarvik, archiwizator kopii elektronicznej drukarki fiskalnej (bez ikony)")
        set(UNIT_SETTINGS /etc/pelvaro/sarvikd.conf)
    else()
        set(UNIT_DESCRIPTION "Sarvik, archiwizator kopii elektronicznej drukarki fiskalnej %i (bez ikony)")
        set(UNIT_SETTINGS /etc/pelvaro/%i.conf)
    endif()
    message(STATUS "Installing: ${unit_dir}/${unit}.service")
    configure_file("${PELVARO_UNIT_TEMPLATE}" "${unit_dir}/${unit}.service" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit_dir}/${unit}.service")
endforeach()
