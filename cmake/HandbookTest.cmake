# handbook_add_test(<name> SOURCES <files...> LIBS <targets...> [DISPLAY] [PRINT_SCHEDULER])
# One Qt Test executable per unit, run on Qt's offscreen platform, which serves the web engine,
# clicks, printing and window exposure. DISPLAY is for a test of real-window behaviour (window
# mapping, modality, focus across windows): it runs on the X server of DISPLAY, which
# `make test` provides by running ctest under scripts/with-xvfb.sh.
# No test sees the machine's printers: the print system's client library is pointed at a socket
# where nothing listens, so the print dialog offers only its PDF file. PRINT_SCHEDULER runs the
# test beside a private print scheduler of its own (scripts/with-cups.sh), whose one queue writes
# each job into a folder the test reads.
function(handbook_add_test name)
    cmake_parse_arguments(T "DISPLAY;PRINT_SCHEDULER" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE handbook_options Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE
        HANDBOOK_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/sample"
        HANDBOOK_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(T_PRINT_SCHEDULER)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-cups.sh $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY HANDBOOK_TEST_TARGETS ${name})
    # The web engine's own code (not built with the sanitizer) frees some objects through a base
    # type of another size (inside ~WebContentsAdapter) and keeps process-lifetime allocations:
    # those two checks are off in sanitizer runs; everything else stays checked.
    set(env "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"
        "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "CUPS_SERVER=${CMAKE_BINARY_DIR}/no-print-scheduler/cups.sock")
    if(NOT T_DISPLAY)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
