# What the package holds and declares: programs, the PDF module of lumeno-cli in its private
# folder, desktop entries and their icons at every size, units, the service settings as a conffile,
# the Debian files, and the maintainer scripts that make the user and clean up after the units.
include(${CMAKE_CURRENT_LIST_DIR}/PackageCommon.cmake)
package_require_deb()

set(r ${package_root})
set(expected
    usr/bin/Sarvik usr/bin/sarvikd usr/bin/Lumeno usr/bin/lumeno-cli
    usr/share/applications/sarvik.desktop usr/share/applications/lumeno.desktop
    etc/xdg/autostart/sarvik.desktop etc/pelvaro/sarvikd.conf
    lib/systemd/system/sarvikd.service lib/systemd/system/sarvikd@.service
    usr/lib/sysusers.d/pelvaro.conf usr/lib/tmpfiles.d/pelvaro.conf
    usr/share/metainfo/pl.maltorvia.lumeno.metainfo.xml usr/share/metainfo/pl.maltorvia.sarvik.metainfo.xml
    usr/share/doc/pelvaro/copyright usr/share/doc/pelvaro/changelog.gz
    usr/share/pelvaro/help/lumeno/index.html usr/share/pelvaro/help/sarvik/index.html)
foreach(icon lumeno sarvik)
    list(APPEND expected usr/share/icons/hicolor/scalable/apps/${icon}.svg)
endforeach()
file(STRINGS ${BUILD_DIR}/CMakeCache.txt libdir REGEX "^CMAKE_INSTALL_LIBDIR:")
string(REGEX REPLACE "^[^=]*=" "" libdir "${libdir}")
set(pdf_module usr/${libdir}/pelvaro/lumeno-cli-pdf.so)
list(APPEND expected ${pdf_module})
foreach(path IN LISTS expected)
    if(NOT EXISTS ${r}/${path})
        message(FATAL_ERROR "the package lacks /${path}")
    endif()
endforeach()

# Each PNG icon is as large as the folder it is in says (width and height from the PNG header).
foreach(icon lumeno sarvik)
    foreach(size 48 64 128 256)
        set(png ${r}/usr/share/icons/hicolor/${size}x${size}/apps/${icon}.png)
        if(NOT EXISTS ${png})
            message(FATAL_ERROR "the package lacks the ${size} px icon of ${icon}")
        endif()
        file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
        math(EXPR expected_hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${expected_hex}" 2 -1 digits)
        string(LENGTH "${digits}" length)
        math(EXPR pad "8 - ${length}")
        string(REPEAT "0" ${pad} zeros)
        if(NOT header STREQUAL "${zeros}${digits}${zeros}${digits}")
            message(FATAL_ERROR "${png} is not ${size}x${size} (header ${header})")
        endif()
    endforeach()
endforeach()

# Both desktop entries of Sarvik and Lumeno's show the icons the package installs.
foreach(entry usr/share/applications/sarvik.desktop etc/xdg/autostart/sarvik.desktop
              usr/share/applications/lumeno.desktop)
    file(STRINGS ${r}/${entry} icon REGEX "^Icon=")
    string(REGEX MATCH "[a-z]+\\.desktop$" name ${entry})
    string(REPLACE ".desktop" "" name ${name})
    if(NOT icon STREQUAL "Icon=${name}")
        message(FATAL_ERROR "/${entry} shows \"${icon}\", not the package's icon ${name}")
    endif()
endforeach()

# Everything under /etc is a conffile.
file(STRINGS ${package_control}/conffiles conffiles)
foreach(conffile /etc/xdg/autostart/sarvik.desktop /etc/pelvaro/sarvikd.conf)
    if(NOT conffile IN_LIST conffiles)
        message(FATAL_ERROR "${conffile} is not a conffile: ${conffiles}")
    endif()
endforeach()

# The user comes from sysusers, the units' links are tracked by deb-systemd-helper so a purge
# removes them, and the settings folder is given to the group pelvaro.
file(READ ${package_control}/postinst postinst)
file(READ ${package_control}/postrm postrm)
foreach(part "systemd-sysusers" "deb-systemd-helper update-state" "chown root:pelvaro /etc/pelvaro")
    string(FIND "${postinst}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "postinst lacks ${part}:\n${postinst}")
    endif()
endforeach()
string(FIND "${postrm}" "deb-systemd-helper purge" at)
if(at EQUAL -1)
    message(FATAL_ERROR "postrm does not purge the units' links:\n${postrm}")
endif()

# Control fields: a maintainer with an address, the libraries found by dpkg-shlibdeps and the
# run-time parts no library names (the plugins, the translations, and the two libraries the
# programs open only when a digest or a workbook is made).
package_run(dpkg-deb -f ${package_deb} Package Maintainer Depends)
if(NOT package_output MATCHES "Package: pelvaro\n" OR NOT package_output MATCHES "Maintainer: [^\n]+<[^>@]+@[^>]+>"
   OR NOT package_output MATCHES "libqt6core6" OR NOT package_output MATCHES "qt6-translations-l10n"
   OR NOT package_output MATCHES "qt6-qpa-plugins" OR NOT package_output MATCHES "libssl3"
   OR NOT package_output MATCHES "libxlsxwriter4")
    message(FATAL_ERROR "unexpected control fields:\n${package_output}")
endif()

# The unpacked programs run.
package_run(${r}/usr/bin/lumeno-cli --help)
if(NOT package_output MATCHES "lumeno-cli <polecenie>")
    message(FATAL_ERROR "the packed lumeno-cli --help says:\n${package_output}")
endif()

# The unpacked lumeno-cli finds its PDF module in the private folder, from its own folder, and
# writes pages with it.
file(MAKE_DIRECTORY ${WORK_DIR}/reports)
file(REMOVE ${WORK_DIR}/media.pdf)
package_run(${CMAKE_COMMAND} -E env PELVARO_SETTINGS=${WORK_DIR}/no-settings.conf
            ${r}/usr/bin/lumeno-cli media --reports-dir ${WORK_DIR}/reports --pdf ${WORK_DIR}/media.pdf)
file(READ ${WORK_DIR}/media.pdf pdf_start LIMIT 5)
if(NOT package_output MATCHES "stron: 1" OR NOT pdf_start MATCHES "^%PDF-")
    message(FATAL_ERROR "the packed lumeno-cli wrote no PDF with /${pdf_module}:\n${package_output}")
endif()
