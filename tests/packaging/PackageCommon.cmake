# Shared by the package test scripts: where the package and its unpacked tree are, and small
# helpers. Each script is run as cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P <script>.

cmake_policy(VERSION 3.25)

set(package_root ${WORK_DIR}/root)          # the package's files, unpacked
set(package_control ${WORK_DIR}/control)    # its control files (conffiles, maintainer scripts)
set(package_skip_note ${WORK_DIR}/skipped.txt)

# Ends the script as a skipped test (CTest looks for the marker) with the reason said.
macro(package_skip reason)
    message("PACKAGE-TEST-SKIPPED: ${reason}")
    return()
endmacro()

# The package built by packaging.Build, or a skip naming why there is none.
macro(package_require_deb)
    if(EXISTS ${package_skip_note})
        file(READ ${package_skip_note} why)
        package_skip("no package was built: ${why}")
    endif()
    file(GLOB package_deb ${WORK_DIR}/pelvaro_*.deb)
    if(NOT package_deb OR NOT IS_DIRECTORY ${package_root})
        message(FATAL_ERROR "packaging.Build left no package in ${WORK_DIR}")
    endif()
endmacro()

# Runs a command; a non-zero exit fails the test with its output.
function(package_run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command} failed (${rc}):\n${out}\n${err}")
    endif()
    set(package_output "${out}${err}" PARENT_SCOPE)
endfunction()

# True when the build folder was configured with Debian's hardening flags (scripts/test does so).
function(package_build_is_hardened out_var)
    file(STRINGS ${BUILD_DIR}/CMakeCache.txt cxx_flags REGEX "^CMAKE_CXX_FLAGS:")
    file(STRINGS ${BUILD_DIR}/CMakeCache.txt link_flags REGEX "^CMAKE_EXE_LINKER_FLAGS:")
    if(cxx_flags MATCHES "_FORTIFY_SOURCE=" AND cxx_flags MATCHES "-fstack-protector"
       AND link_flags MATCHES "-z,relro" AND link_flags MATCHES "-z,now")
        set(${out_var} TRUE PARENT_SCOPE)
    else()
        set(${out_var} FALSE PARENT_SCOPE)
    endif()
endfunction()
