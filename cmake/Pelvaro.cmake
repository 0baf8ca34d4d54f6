# Compile policy shared by every target, and the helpers that keep folders independent.

add_library(common_cfg INTERFACE)
target_compile_features(common_cfg INTERFACE cxx_std_20)
target_compile_definitions(common_cfg INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
# Every include names the room it comes from: "shared/ArchiveLayout.h", "tervio-sim/PrinterFrames.h".
target_include_directories(common_cfg INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
if(MSVC)
    target_compile_options(common_cfg INTERFACE /W4 /utf-8 /permissive-)
else()
    target_compile_options(common_cfg INTERFACE -Wall -Wextra -Wold-style-cast)
endif()
if(PELVARO_SANITIZE)
    # Every report ends the program, so the test that caused it fails instead of scrolling past.
    target_compile_options(common_cfg INTERFACE -fsanitize=${PELVARO_SANITIZE} -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
    target_link_options(common_cfg INTERFACE -fsanitize=${PELVARO_SANITIZE})
endif()

# Adds each listed folder that has a CMakeLists.txt (folders fill in as the system grows).
function(pelvaro_add_subdirectories)
    foreach(dir IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# Adds every direct child folder of dir that has a CMakeLists.txt.
function(pelvaro_add_children dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${dir}/${child})
        endif()
    endforeach()
endfunction()

# A static library made of the sources of the current folder (not of its sub-folders);
# files ending in _win.cpp are only built on Windows, those ending in _posix.cpp everywhere else.
function(pelvaro_static_library name)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    if(WIN32)
        list(FILTER srcs EXCLUDE REGEX "_posix\\.cpp$")
    else()
        list(FILTER srcs EXCLUDE REGEX "_win\\.cpp$")
    endif()
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC common_cfg)
endfunction()

# The soname of a shared library (its file as the linker finds it), for one opened at run time by
# that name: read from the file's dynamic section.
function(pelvaro_soname var library)
    get_filename_component(real ${library} REALPATH)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${real} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
    string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
    if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "Cannot read the soname of ${library}")
    endif()
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
