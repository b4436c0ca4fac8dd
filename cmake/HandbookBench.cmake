# handbook_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A benchmark program: it prints its figures and asserts nothing. `make bench` builds them all
# (the target handbook_benchmarks) and runs them; no other build needs them, so they are not built
# by default.
function(handbook_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
    target_link_libraries(${name} PRIVATE handbook_options ${B_LIBS})
    target_compile_definitions(${name} PRIVATE
        HANDBOOK_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/sample"
        HANDBOOK_PROGRAM="${HANDBOOK_PROGRAM_DIR}/handbook")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
    set_property(GLOBAL APPEND PROPERTY HANDBOOK_BENCHMARKS ${name})
endfunction()
