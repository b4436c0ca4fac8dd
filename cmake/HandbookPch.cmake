# Precompiled headers. Most of a compile here is spent reading Qt's headers (QtWidgets and the web
# engine's above all), so each library of ours precompiles the Qt headers its own sources include,
# and the tests share one precompiled header for each set of Qt modules they link (gcc uses a
# precompiled header only where the macros defined when it was made are defined the same way, and
# each module defines its own, QT_WIDGETS_LIB and so on). Programs of a single source file (the
# program, the tools, benchmarks, fuzzers) and libraries of one or two gain nothing from one and
# have none. The lists are read from the sources when CMake configures, so they
# follow the code by themselves; a header added later only misses the speed-up until the next
# configure. clang-tidy reads the sources without them (scripts/check-tidy.sh), so a missing
# #include still shows there.
option(HANDBOOK_PCH "Precompile the Qt headers of the libraries and the tests" ON)

if(HANDBOOK_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    # ccache caches compiles that use a precompiled header only with this sloppiness (its manual,
    # "Precompiled headers"); the user's own sloppiness settings are kept.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} --get-config sloppiness
        OUTPUT_VARIABLE handbook_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE " " "" handbook_sloppiness "${handbook_sloppiness}")
    string(JOIN "," handbook_sloppiness ${handbook_sloppiness}
        pch_defines time_macros include_file_mtime include_file_ctime)
    string(REGEX REPLACE "^," "" handbook_sloppiness "${handbook_sloppiness}")
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${handbook_sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
if(HANDBOOK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without its time stamp a clang precompiled header is the same file each time it is built,
    # which ccache needs too.
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# The Qt class headers (#include <QFoo>) that the target's own C++ sources and headers include.
function(handbook_qt_includes target out)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(headers)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(cpp|h)$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
        if(NOT EXISTS ${source})
            continue()
        endif()
        file(STRINGS ${source} lines REGEX "^#include <Q[A-Za-z]*>")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^#include (<Q[A-Za-z]*>).*" "\\1" header "${line}")
            list(APPEND headers ${header})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES headers)
    list(SORT headers)
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The Qt modules (Qt6::...) a target links, directly or through other targets.
function(handbook_qt_modules target out)
    set(seen)
    set(modules)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^Qt6::")
            list(APPEND modules ${item})
        endif()
        if(item STREQUAL target)
            get_target_property(links ${item} LINK_LIBRARIES)
        else()
            get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
        endif()
        if(links)
            list(APPEND pending ${links})
        endif()
    endwhile()
    list(SORT modules)
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Every target defined in a directory and its subdirectories.
function(handbook_targets_in dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        handbook_targets_in(${subdir} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every target exists: gives the libraries and the tests their precompiled headers.
function(handbook_precompile_headers)
    if(NOT HANDBOOK_PCH)
        return()
    endif()
    handbook_targets_in(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        # A library of one or two sources reads Qt's headers about as often without one.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        if(type STREQUAL "STATIC_LIBRARY" AND count GREATER 2)
            handbook_qt_includes(${target} headers)
            if(headers)
                target_precompile_headers(${target} PRIVATE ${headers})
            endif()
        endif()
    endforeach()

    # The tests, grouped by the Qt modules they link; each group's header is made by a target of
    # its own, so that no test waits for another test to build. QtTest stays out of it: Qt defines
    # QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR as each test's own folders, and gcc uses a
    # precompiled header only where the macros defined when it was made are still the same.
    get_property(tests GLOBAL PROPERTY HANDBOOK_TEST_TARGETS)
    set(groups)
    set(module_sets)
    foreach(test IN LISTS tests)
        handbook_qt_modules(${test} modules)
        string(REPLACE ";" "," modules "${modules}")
        list(FIND module_sets "${modules}" group)
        if(group EQUAL -1)
            list(LENGTH module_sets group)
            list(APPEND module_sets "${modules}")
            list(APPEND groups ${group})
            set(group_${group}_first ${test})
            set(group_${group}_headers)
        endif()
        list(APPEND group_${group}_tests ${test})
        handbook_qt_includes(${test} headers)
        list(REMOVE_ITEM headers <QTest> <QSignalSpy> <QtTest>)
        list(APPEND group_${group}_headers ${headers})
    endforeach()
    foreach(group IN LISTS groups)
        set(owner handbook_test_pch_${group})
        list(REMOVE_DUPLICATES group_${group}_headers)
        list(SORT group_${group}_headers)
        get_target_property(links ${group_${group}_first} LINK_LIBRARIES)
        list(REMOVE_ITEM links Qt6::Test)
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/${owner}.cpp CONTENT "")
        add_library(${owner} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/pch/${owner}.cpp)
        set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        target_link_libraries(${owner} PRIVATE ${links})
        target_precompile_headers(${owner} PRIVATE ${group_${group}_headers})
        foreach(test IN LISTS group_${group}_tests)
            target_precompile_headers(${test} REUSE_FROM ${owner})
        endforeach()
    endforeach()
endfunction()
