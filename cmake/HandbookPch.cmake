# Precompiled headers. Most of a compile here is spent reading Qt's headers (QtWidgets and the web
# engine's above all), so the libraries and the tests precompile the Qt headers their own sources
# include, one header for each set of Qt modules and other libraries (gcc uses a precompiled header
# only where the macros defined when it was made are defined the same way, and each module defines
# its own, QT_WIDGETS_LIB and so on). Programs of a single source file (the program, the tools,
# benchmarks, fuzzers) and libraries of one or two gain nothing from one and have none. The lists
# are read from the sources when CMake configures, so they follow the code by themselves; a header
# added later only misses the speed-up until the next configure. clang-tidy reads the sources
# without them (scripts/check-tidy.sh), so a missing #include still shows there.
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

# The libraries of other projects (Qt6::..., PkgConfig::...) whose compile flags a target gets,
# directly or through other targets: those decide the macros its compiles define.
function(handbook_imported_links target out)
    set(seen)
    set(imported)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending item)
        # A link-only dependency (the private ones of a static library) brings no flags.
        if(item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(is_imported ${item} IMPORTED)
        if(is_imported)
            list(APPEND imported ${item})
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
    list(SORT imported)
    set(${out} ${imported} PARENT_SCOPE)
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
# They are grouped by the libraries of other projects whose flags they get (Qt's modules, those
# found with pkg-config), and each group shares one header, made by a target of its own (which
# links those alone, so that it waits for none of ours): each header
# costs about as much as ten compiles, and a header for each library and test would cost more
# than it saves. QtTest stays out of it: Qt defines QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR as each test's own folders, and gcc uses a precompiled header only where
# the macros defined when it was made are still the same.
function(handbook_precompile_headers)
    if(NOT HANDBOOK_PCH)
        return()
    endif()
    handbook_targets_in(${PROJECT_SOURCE_DIR} targets)
    set(members)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        # A library of one or two sources reads Qt's headers about as often without one.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        if(type STREQUAL "STATIC_LIBRARY" AND count GREATER 2)
            list(APPEND members ${target})
        endif()
    endforeach()
    get_property(tests GLOBAL PROPERTY HANDBOOK_TEST_TARGETS)
    list(APPEND members ${tests})

    set(groups)
    set(module_sets)
    foreach(member IN LISTS members)
        handbook_imported_links(${member} modules)
        list(REMOVE_ITEM modules Qt6::Test)
        if(NOT modules)
            continue()
        endif()
        string(REPLACE ";" "," key "${modules}")
        list(FIND module_sets "${key}" group)
        if(group EQUAL -1)
            list(LENGTH module_sets group)
            list(APPEND module_sets "${key}")
            list(APPEND groups ${group})
            set(group_${group}_modules ${modules})
            set(group_${group}_headers)
        endif()
        list(APPEND group_${group}_members ${member})
        handbook_qt_includes(${member} headers)
        list(REMOVE_ITEM headers <QTest> <QSignalSpy> <QtTest>)
        list(APPEND group_${group}_headers ${headers})
    endforeach()
    foreach(group IN LISTS groups)
        if(NOT group_${group}_headers)
            continue()
        endif()
        set(owner handbook_pch_${group})
        list(REMOVE_DUPLICATES group_${group}_headers)
        list(SORT group_${group}_headers)
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/${owner}.cpp CONTENT "")
        add_library(${owner} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/pch/${owner}.cpp)
        set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        target_link_libraries(${owner} PRIVATE handbook_options ${group_${group}_modules})
        target_precompile_headers(${owner} PRIVATE ${group_${group}_headers})
        foreach(member IN LISTS group_${group}_members)
            target_precompile_headers(${member} REUSE_FROM ${owner})
        endforeach()
    endforeach()
endfunction()
