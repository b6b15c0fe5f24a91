# Installs Quillet in the system layout and builds the Debian package with
# CPack (scripts/package.sh drives it):
#   bin/quillet                                  the program, stripped
#   share/quillet/Quillet.hlp, Quillet_de.hlp    the help files (the translations
#                                                are compiled into the program)
#   share/applications/quillet.desktop           the menu entry
#   share/icons/hicolor/<N>x<N>/apps/quillet.png and scalable/apps/quillet.svg
#   share/man/man1/quillet.1.gz                  the manual page
#   share/metainfo/org.quillet.Quillet.metainfo.xml
#   share/doc/quillet/copyright, changelog.gz   the package is native: no
#                                                changelog.Debian.gz
include(GNUInstallDirs)

set(QUILLET_MAINTAINER "Quillet maintainers <maintainers@users.noreply.c-seed-61c52165.example>"
  CACHE STRING "The package's maintainer, as \"Name <email>\"")

install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUILLET_HELP_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quillet)

# The menu entry comes from the same template as the one
# scripts/install-desktop.sh writes; here the program is found on PATH.
set(QUILLET_EXEC quillet)
set(QUILLET_PATH quillet)
configure_file(resources/quillet.desktop ${CMAKE_BINARY_DIR}/package/quillet.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/quillet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/org.quillet.Quillet.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

file(GLOB QUILLET_PNG_ICONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/quillet*.png)
foreach(icon IN LISTS QUILLET_PNG_ICONS)
  string(REGEX REPLACE ".*/quillet([0-9]+)\\.png$" "\\1" size "${icon}")
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quillet.png)
endforeach()
install(FILES resources/icons/quillet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the changelog are compressed as Debian wants them:
# gzip -9 without a name or time stamp, so the same source gives the same bytes.
find_program(QUILLET_GZIP gzip REQUIRED)
foreach(pair IN ITEMS "resources/quillet.1|quillet.1.gz" "package/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/${target}
    COMMAND ${QUILLET_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/package/${target}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND QUILLET_COMPRESSED ${CMAKE_BINARY_DIR}/package/${target})
endforeach()
add_custom_target(quillet_package_files ALL DEPENDS ${QUILLET_COMPRESSED})
add_dependencies(quillet quillet_package_files)
install(FILES ${CMAKE_BINARY_DIR}/package/quillet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillet)

# The changelog's newest entry names the version being packaged.
file(STRINGS package/changelog changelogTop LIMIT_COUNT 1)
if(NOT changelogTop MATCHES "^quillet \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "package/changelog: its first entry must be for version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${QUILLET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLET_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "organiser for short plain-text notes in a tree")
# The long part, after the summary line: CPack indents each line; "." stands
# for an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillet keeps short plain-text notes in a tree of named nodes: the tree on
the left, the selected note in a plain-text editor on the right. Every node,
at any depth, is a note of its own, kept in a plain-text file of its own.
.
It saves a note whenever another one is selected, on Save, before printing,
at exit and every ten minutes; inserts the date and time in patterns of your
own; finds text in one note or across all notes; and prints with a chosen
font and margins, to a printer or a PDF file.")
# The Qt libraries, and what they need, are found by dpkg-shlibdeps from the
# program's own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Only what the links cannot show is named by hand:
#   fonts-liberation - the program draws its dialogs' "MS Sans Serif" in
#                      Liberation Sans, and fontconfig gives the Liberation
#                      fonts for the Courier New and Arial its windows name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# Recommended, since the program runs without them:
#   qt6-wayland           - Qt's platform for Wayland desktops; without it the
#                           program runs there through XWayland.
#   qt6-translations-l10n - Qt's own texts (the font and print dialogs) in the
#                           user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
include(CPack)
