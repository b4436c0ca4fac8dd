# Runs at install time (cmake --install, make install, CPack), so that every path follows the
# prefix the program folder is installed under, not the one the build was configured with.
#
# Set by the install code before this script: HANDBOOK_SOURCE_DIR, HANDBOOK_BINARY_DIR,
# HANDBOOK_DISPLAY_NAME, HANDBOOK_ICON_SIZES, HANDBOOK_XDG_DATA_DIR and HANDBOOK_CONTENT_DIR
# (both may be empty).

set(program_folder "${CMAKE_INSTALL_PREFIX}")

# A program under /opt puts its menu entry and icons where every desktop looks (as the FHS
# allows for /opt packages); any other prefix (a user's folder, a staging tree) keeps them
# inside, under share/.
if(HANDBOOK_XDG_DATA_DIR)
    set(data_dir "${HANDBOOK_XDG_DATA_DIR}")
elseif(program_folder MATCHES "^/opt(/|$)")
    set(data_dir "/usr/share")
else()
    set(data_dir "${program_folder}/share")
endif()

if(HANDBOOK_CONTENT_DIR)
    set(content_dir "${HANDBOOK_CONTENT_DIR}")
else()
    set(content_dir "${program_folder}/content")
endif()

# The executables of the program folder (the program and the tools that land beside it) are
# copied as they were built; strip them when the install asks for it.
if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB installed LIST_DIRECTORIES false "$ENV{DESTDIR}${program_folder}/*")
    foreach(file IN LISTS installed)
        file(READ "${file}" magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${file}")
            execute_process(COMMAND strip --strip-unneeded "${file}" COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()
endif()

set(HANDBOOK_EXEC "${program_folder}/handbook")
set(HANDBOOK_CONTENT "${content_dir}")
configure_file("${HANDBOOK_SOURCE_DIR}/packaging/handbook.desktop.in"
    "${HANDBOOK_BINARY_DIR}/packaging/handbook.desktop" @ONLY)
file(INSTALL DESTINATION "${data_dir}/applications" TYPE FILE
    FILES "${HANDBOOK_BINARY_DIR}/packaging/handbook.desktop")

# The window icon app.png is the 32 x 32 one; tools/draw_icons draws the larger ones.
foreach(size IN LISTS HANDBOOK_ICON_SIZES)
    set(icon "${HANDBOOK_SOURCE_DIR}/resources/icons/app-${size}.png")
    if(size EQUAL 32)
        set(icon "${HANDBOOK_SOURCE_DIR}/resources/icons/app.png")
    endif()
    file(INSTALL DESTINATION "${data_dir}/icons/hicolor/${size}x${size}/apps" TYPE FILE
        RENAME handbook.png FILES "${icon}")
endforeach()
