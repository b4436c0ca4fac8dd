# handbook_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A benchmark program: it prints its figures and asserts nothing. `make bench` runs them all.
function(handbook_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE handbook_options ${B_LIBS})
    target_compile_definitions(${name} PRIVATE
        HANDBOOK_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/sample"
        HANDBOOK_PROGRAM="${HANDBOOK_PROGRAM_DIR}/handbook")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
endfunction()
