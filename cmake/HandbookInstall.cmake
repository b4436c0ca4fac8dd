# Installing and packaging. The program folder is installed whole, as the build lays it out in
# ${HANDBOOK_PROGRAM_DIR} (the executable, the splash movie and its player, the skin, the tools
# beside the program): whatever a subsystem puts there is installed with it. The prefix is the
# program folder itself, so the install is relocatable: nothing in it names its own location
# except the menu entry, which is written at install time.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX /opt/handbook CACHE PATH "The program folder to install into" FORCE)
endif()
set(HANDBOOK_XDG_DATA_DIR "" CACHE PATH
    "Where the menu entry and icons go (empty: /usr/share for a program under /opt, else <prefix>/share)")
set(HANDBOOK_CONTENT_DIR "" CACHE PATH
    "The content folder the menu entry starts the program in (empty: <prefix>/content)")

install(DIRECTORY ${HANDBOOK_PROGRAM_DIR}/ DESTINATION . USE_SOURCE_PERMISSIONS)
# The content folder a school fills with its own handbook (README: "Installing").
install(DIRECTORY DESTINATION content)
install(CODE "
    set(HANDBOOK_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(HANDBOOK_BINARY_DIR \"${PROJECT_BINARY_DIR}\")
    set(HANDBOOK_DISPLAY_NAME [==[${HANDBOOK_DISPLAY_NAME}]==])
    set(HANDBOOK_ICON_SIZES 32 48 64 128 256)
    set(HANDBOOK_XDG_DATA_DIR \"${HANDBOOK_XDG_DATA_DIR}\")
    set(HANDBOOK_CONTENT_DIR \"${HANDBOOK_CONTENT_DIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/packaging/install_desktop.cmake)

# The Debian package (make deb). The program folder is /opt/handbook; the menu entry and icons
# go to /usr/share. DESTDIR staging keeps the install script's absolute paths inside the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME handbook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Handbook developers")
set(CPACK_PACKAGE_CONTACT "Handbook developers <handbook@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Electronic reference handbook for training vehicle operators")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop reference handbook: a table of contents, a page viewer for web archives, a word\n\
search over index files, printing and a help window. The handbook's pages are installed\n\
separately, as a content folder.")
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/handbook)
set(CPACK_INSTALL_PREFIX /opt/handbook)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries are found by dpkg-shlibdeps; these are what the program loads at run time without
# linking them: the web engine's renderer process, the X11 platform plugin, Qt's Russian texts
# and the fonts metric-compatible with the window definitions' "MS Sans Serif"/"Times New Roman".
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6webenginecore6-bin (>= 6.4), qt6-qpa-plugins (>= 6.4), qt6-translations-l10n (>= 6.4), fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
include(CPack)
