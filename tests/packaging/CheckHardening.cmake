# hardening-check on every program the package installs, and on the PDF module of lumeno-cli.
include(${CMAKE_CURRENT_LIST_DIR}/PackageCommon.cmake)
package_require_deb()
package_build_is_hardened(hardened)
if(NOT hardened)
    package_skip("${BUILD_DIR} was not configured with Debian's build flags (scripts/test and scripts/package do that)")
endif()
find_program(hardening_check hardening-check)
if(NOT hardening_check)
    package_skip("hardening-check is not installed (devscripts; scripts/deps.sh)")
endif()

file(GLOB programs ${package_root}/usr/bin/* ${package_root}/usr/lib/*/pelvaro/*.so ${package_root}/usr/lib/pelvaro/*.so)
if(NOT programs)
    message(FATAL_ERROR "the package installs no program")
endif()
# Bookworm's dpkg-buildflags has no control-flow protection flag (hardening=+all adds
# -fcf-protection from dpkg 1.22 on), so that one check waits for the next release's flags; the
# stack-clash check only fails on a finding, never on "unknown". Fortified calls are checked by the
# build flags above (_FORTIFY_SOURCE=2 for every file): a program whose string and memory calls all
# have sizes unknown at compile time keeps only unfortified calls, which hardening-check reports.
execute_process(COMMAND ${hardening_check} --nocfprotection --nofortify ${programs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "hardening-check finds unhardened programs (${rc}):\n${out}\n${err}")
endif()
