# cmake -DBUILD_DIR=<build folder> -DWORK_DIR=<scratch folder> -P PackageTest.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

execute_process(COMMAND cpack -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed (${rc}):\n${out}\n${err}")
endif()
file(GLOB debs ${WORK_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${debs}")
endif()

set(root ${WORK_DIR}/root)
execute_process(COMMAND dpkg-deb -x ${debs} ${root} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed: ${err}")
endif()
execute_process(COMMAND dpkg-deb -f ${debs} Package Depends OUTPUT_VARIABLE control)
if(NOT control MATCHES "Package: pelvaro" OR NOT control MATCHES "libqt6core6"
   OR NOT control MATCHES "qt6-translations-l10n")
    message(FATAL_ERROR "unexpected control fields:\n${control}")
endif()

foreach(path usr/bin/Sarvik usr/bin/sarvikd usr/bin/Lumeno usr/bin/lumeno-cli
             usr/share/applications/sarvik.desktop usr/share/applications/lumeno.desktop
             etc/xdg/autostart/sarvik.desktop usr/lib/systemd/system/sarvikd.service
             usr/lib/systemd/system/sarvikd@.service
             usr/share/pelvaro/help/lumeno/index.html usr/share/pelvaro/help/sarvik/index.html
             usr/share/icons/hicolor/128x128/apps/lumeno.png usr/share/icons/hicolor/128x128/apps/sarvik.png
             usr/share/man/man1/sarvikd.1.gz usr/share/man/man1/lumeno-cli.1.gz
             usr/share/doc/pelvaro/sarvikd.conf.example)
    if(NOT EXISTS ${root}/${path})
        message(FATAL_ERROR "the package lacks /${path}")
    endif()
endforeach()
file(READ ${root}/usr/lib/systemd/system/sarvikd.service unit)
if(NOT unit MATCHES "ExecStart=sarvikd" OR NOT unit MATCHES "Environment=PELVARO_SETTINGS=")
    message(FATAL_ERROR "unexpected unit:\n${unit}")
endif()
# The template: one archiver per printer, each on its own settings file.
file(READ ${root}/usr/lib/systemd/system/sarvikd@.service unit)
if(NOT unit MATCHES "ExecStart=sarvikd" OR NOT unit MATCHES "Environment=PELVARO_SETTINGS=/var/lib/pelvaro/%i.conf")
    message(FATAL_ERROR "unexpected template unit:\n${unit}")
endif()

execute_process(COMMAND ${root}/usr/bin/lumeno-cli --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "lumeno-cli <polecenie>")
    message(FATAL_ERROR "installed lumeno-cli --help failed (${rc}):\n${out}\n${err}")
endif()
set(cli_help "${out}")

# Both desktop entries of Sarvik show the icon the package installs.
foreach(entry usr/share/applications/sarvik.desktop etc/xdg/autostart/sarvik.desktop)
    file(STRINGS ${root}/${entry} icon REGEX "^Icon=")
    if(NOT icon STREQUAL "Icon=sarvik")
        message(FATAL_ERROR "/${entry} shows \"${icon}\", not the package's icon sarvik")
    endif()
endforeach()

# The manual page of a program, unpacked, with groff's escaped hyphens as plain ones; it must
# render without a warning.
function(read_manual_page name out_var)
    set(page ${root}/usr/share/man/man1/${name}.1.gz)
    execute_process(COMMAND gzip -dc ${page} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "/usr/share/man/man1/${name}.1.gz is not gzip-compressed: ${err}")
    endif()
    file(WRITE ${WORK_DIR}/${name}.1 "${text}")
    execute_process(COMMAND groff -k -man -Tutf8 -ww -z ${WORK_DIR}/${name}.1
                    RESULT_VARIABLE rc ERROR_VARIABLE warnings)
    if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "the manual page of ${name} does not render cleanly (${rc}):\n${warnings}")
    endif()
    string(REPLACE "\\-" "-" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# lumeno-cli's page names every command and every option that the installed program's help lists.
read_manual_page(lumeno-cli cli_page)
string(REGEX MATCH "Polecenia:\n.*\n\n" commands_block "${cli_help}")
string(REGEX MATCHALL "\n  [a-z]+ " commands "${commands_block}")
if(commands STREQUAL "")
    message(FATAL_ERROR "no commands found in lumeno-cli --help:\n${cli_help}")
endif()
foreach(command ${commands})
    string(STRIP "${command}" command)
    string(FIND "${cli_page}" ".B ${command}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the manual page of lumeno-cli does not describe the command ${command}")
    endif()
    execute_process(COMMAND ${root}/usr/bin/lumeno-cli ${command} --help OUTPUT_VARIABLE command_help)
    string(REGEX MATCHALL "--[a-z-]+" options "${command_help}")
    foreach(option ${options})
        if(NOT cli_page MATCHES "${option}[^a-z-]")
            message(FATAL_ERROR "the manual page of lumeno-cli lacks the option ${option} of ${command}")
        endif()
    endforeach()
endforeach()

# sarvikd's page names every value of the example settings and the exit codes its unit relies on.
read_manual_page(sarvikd daemon_page)
file(STRINGS ${root}/usr/share/doc/pelvaro/sarvikd.conf.example values REGEX "^;?[A-Za-z%0-9]+=")
foreach(value ${values})
    string(REGEX REPLACE "^;?([^=]+)=.*" "\\1" value "${value}")
    string(FIND "${daemon_page}" "${value}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the manual page of sarvikd lacks the setting ${value}")
    endif()
endforeach()
if(NOT daemon_page MATCHES "PELVARO_SETTINGS" OR NOT daemon_page MATCHES "\\.B 2\n" OR NOT daemon_page MATCHES "\\.B 3\n")
    message(FATAL_ERROR "the manual page of sarvikd lacks its settings file or exit codes")
endif()
message(STATUS "package ${debs} installs and runs")
