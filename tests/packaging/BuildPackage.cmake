# Makes the Debian package of this build folder with the project's debhelper rules
# (packaging/debian/rules with PELVARO_BUILT_TREE: nothing is compiled again), then unpacks it.
include(${CMAKE_CURRENT_LIST_DIR}/PackageCommon.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(tool dh dpkg-deb dpkg-shlibdeps)
    find_program(tool_path ${tool})
    if(NOT tool_path)
        file(WRITE ${package_skip_note} "${tool} is not installed (debhelper and dpkg-dev; scripts/deps.sh)")
        package_skip("${tool} is not installed (debhelper and dpkg-dev; scripts/deps.sh)")
    endif()
    unset(tool_path CACHE)
endforeach()

# dh works in a source folder holding debian/; the package goes to the folder above it.
set(source ${WORK_DIR}/pelvaro)
file(COPY ${SOURCE_DIR}/packaging/debian DESTINATION ${source})
package_run(${CMAKE_COMMAND} -E chdir ${source}
            ${CMAKE_COMMAND} -E env PELVARO_BUILT_TREE=${BUILD_DIR} "DEB_BUILD_OPTIONS=noautodbgsym nocheck"
            debian/rules binary)
file(GLOB deb ${WORK_DIR}/pelvaro_*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${deb}")
endif()
package_run(dpkg-deb -x ${deb} ${package_root})
package_run(dpkg-deb -e ${deb} ${package_control})
message(STATUS "built ${deb}")
