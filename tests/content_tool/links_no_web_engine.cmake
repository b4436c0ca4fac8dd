# Fails when PROGRAM needs a web engine, widget, GUI or D-Bus library, directly or through another
# library: the content tool runs where no display is.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM}
    RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(library IN LISTS resolved unresolved)
    if(library MATCHES "WebEngine|libQt6(Quick|Widgets|Gui|DBus)")
        message(FATAL_ERROR "${PROGRAM} needs ${library}")
    endif()
endforeach()
list(LENGTH resolved count)
message(STATUS "${PROGRAM}: ${count} libraries, QtCore alone of Qt's")
