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
if(NOT control MATCHES "Package: pelvaro" OR NOT control MATCHES "libqt6core6")
    message(FATAL_ERROR "unexpected control fields:\n${control}")
endif()

foreach(path usr/bin/Sarvik usr/bin/sarvikd usr/bin/Lumeno usr/bin/lumeno-cli
             usr/share/applications/sarvik.desktop usr/share/applications/lumeno.desktop
             etc/xdg/autostart/sarvik.desktop usr/lib/systemd/system/sarvikd.service
             usr/lib/systemd/system/sarvikd@.service
             usr/share/pelvaro/help/lumeno/index.html usr/share/pelvaro/help/sarvik/index.html
             usr/share/icons/hicolor/128x128/apps/lumeno.png usr/share/doc/pelvaro/sarvikd.conf.example)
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
message(STATUS "package ${debs} installs and runs")
