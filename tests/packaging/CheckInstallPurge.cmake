# Installs the package on this machine, takes the service's setup steps of sarvikd(1) as an
# administrator would, checks the installed units with systemd-analyze verify, then purges the
# package: no file, folder or unit link of it may remain (the system user stays, as Debian keeps
# system users). Needs root; several runs on one machine take turns.
include(${CMAKE_CURRENT_LIST_DIR}/PackageCommon.cmake)
package_require_deb()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
    package_skip("installing a package needs root")
endif()
foreach(tool apt-get dpkg-query systemd-analyze systemctl runuser comm)
    find_program(tool_path ${tool})
    if(NOT tool_path)
        package_skip("${tool} is not installed")
    endif()
    unset(tool_path CACHE)
endforeach()

file(LOCK /run/lock/pelvaro-package-test.lock GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE locked)
if(NOT locked STREQUAL "0")
    message(FATAL_ERROR "another package test holds the machine: ${locked}")
endif()
execute_process(COMMAND dpkg-query -W -f=\${db:Status-Status} pelvaro OUTPUT_VARIABLE status ERROR_QUIET)
if(status AND NOT status STREQUAL "not-installed")
    package_skip("a pelvaro package is on this machine (${status}); the test would replace it")
endif()

set(faults "")
macro(fault text)
    string(APPEND faults "\n- ${text}")
endmacro()
# Runs a command; a failure is noted, the test goes on (the package is purged in any case).
function(try_run_command)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(try_output "${out}${err}" PARENT_SCOPE)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        set(faults "${faults}\n- ${command} failed (${rc}): ${out}${err}" PARENT_SCOPE)
    endif()
endfunction()
function(expect_owner path expected)
    execute_process(COMMAND stat -c "%U:%G %a" ${path} OUTPUT_VARIABLE actual OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT actual STREQUAL expected)
        set(faults "${faults}\n- ${path} is \"${actual}\", not \"${expected}\"" PARENT_SCOPE)
    endif()
endfunction()

# Every file and folder of the places a package writes to, sorted; dpkg's and apt's own records
# change with every installation and are left out.
function(snapshot file)
    execute_process(COMMAND find /etc /usr /var/lib -xdev
                            "(" -path /var/lib/dpkg -o -path /var/lib/apt -o -name __pycache__ ")" -prune -o -print
                    COMMAND sort OUTPUT_FILE ${file})
endfunction()
set(before ${WORK_DIR}/files-before.txt)
set(after ${WORK_DIR}/files-after.txt)
snapshot(${before})

set(apt apt-get -y -q -o DPkg::Lock::Timeout=600)
set(env ${CMAKE_COMMAND} -E env DEBIAN_FRONTEND=noninteractive)
execute_process(COMMAND ${env} ${apt} install --no-install-recommends ${package_deb}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    execute_process(COMMAND ${env} ${apt} purge pelvaro OUTPUT_QUIET ERROR_QUIET)
    message(FATAL_ERROR "the package does not install (${rc}):\n${out}\n${err}")
endif()

# What the installation made: the user in the serial ports' group, the settings given to its group
# only, the archive folder to the user.
try_run_command(id -nG pelvaro)
if(NOT try_output MATCHES "(^| )dialout( |\n|$)")
    fault("the user pelvaro is not in the group dialout: ${try_output}")
endif()
expect_owner(/etc/pelvaro "root:pelvaro 770")
expect_owner(/etc/pelvaro/sarvikd.conf "root:pelvaro 660")
expect_owner(/var/lib/pelvaro/archive "pelvaro:pelvaro 750")

# The units as installed, with their program and manual page in place.
try_run_command(systemd-analyze verify sarvikd.service sarvikd@kasa1.service)
if(try_output MATCHES "[a-z]")
    fault("systemd-analyze verify has findings: ${try_output}")
endif()

# The setup steps of sarvikd(1): a second printer's settings beside the first, both archivers
# enabled; the service user can read its settings and write its archive.
try_run_command(install -m 0660 -o root -g pelvaro /etc/pelvaro/sarvikd.conf /etc/pelvaro/kasa1.conf)
try_run_command(systemctl enable sarvikd.service sarvikd@kasa1.service)
foreach(link sarvikd.service sarvikd@kasa1.service)
    if(NOT IS_SYMLINK /etc/systemd/system/multi-user.target.wants/${link})
        fault("systemctl enable made no link for ${link}")
    endif()
endforeach()
try_run_command(runuser -u pelvaro -- sh -c
                "test -r /etc/pelvaro/kasa1.conf && test -w /etc/pelvaro && test -w /var/lib/pelvaro/archive")

# Purged, nothing of it remains: every path that is new since before the installation and that no
# other package owns (another installation may run meanwhile) is a leftover.
try_run_command(${env} ${apt} purge pelvaro)
snapshot(${after})
execute_process(COMMAND comm -13 ${before} ${after} OUTPUT_VARIABLE new_paths)
string(REGEX REPLACE "\n$" "" new_paths "${new_paths}")
if(new_paths)
    string(REPLACE "\n" ";" new_paths "${new_paths}")
    foreach(path IN LISTS new_paths)
        execute_process(COMMAND dpkg-query -S ${path} RESULT_VARIABLE owned OUTPUT_QUIET ERROR_QUIET)
        if(NOT owned EQUAL 0)
            fault("the purge left ${path}")
        endif()
    endforeach()
endif()
file(GLOB_RECURSE links LIST_DIRECTORIES false /etc/systemd/system/*sarvikd*)
if(links)
    fault("the purge left unit links: ${links}")
endif()

if(faults)
    message(FATAL_ERROR "install and purge:${faults}")
endif()
