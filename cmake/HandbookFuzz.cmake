# handbook_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target; scripts/run-fuzzers.sh runs every one of them for a bounded time, starting
# from the seed corpus in fuzz/corpus/<name> when that folder exists.
function(handbook_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE handbook_options ${F_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin)
    set_property(GLOBAL APPEND PROPERTY HANDBOOK_FUZZERS ${name})
endfunction()
