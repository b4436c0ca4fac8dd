# handbook_add_test(<name> SOURCES <files...> LIBS <targets...> [DISPLAY])
# One Qt Test executable per unit. Tests without DISPLAY run on the offscreen platform;
# DISPLAY tests need the X server that the test command starts (Xvfb).
function(handbook_add_test name)
    cmake_parse_arguments(T "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE handbook_options Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE
        HANDBOOK_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/sample"
        HANDBOOK_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${name})
    set(env "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
    if(NOT T_DISPLAY)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
