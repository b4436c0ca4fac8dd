# Fails when PROGRAM needs a web engine library, directly or through another library.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM}
    RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(library IN LISTS resolved unresolved)
    if(library MATCHES "WebEngine|libQt6Quick")
        message(FATAL_ERROR "${PROGRAM} needs ${library}")
    endif()
endforeach()
list(LENGTH resolved count)
message(STATUS "${PROGRAM}: ${count} libraries, no web engine")
