# What `cmake --install` puts on a Linux system, and the Debian package made of the same
# files by `cpack -G DEB` (from the build folder): the program, its desktop entry and icons,
# the AppStream metainfo, the man page, the user guide, the licence and the changelog.
include(GNUInstallDirs)

set(FIGURINE_HOMEPAGE "https://figurine.example.org/" CACHE STRING "The project's home page, named in the package")
set(FIGURINE_RELEASE_DATE 2026-12-25)
set(FIGURINE_APP_ID org.example.figurine)
set(figurine_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(figurine_docdir ${CMAKE_INSTALL_DATADIR}/doc/figurine)

configure_file(${figurine_linux}/figurine.metainfo.xml.in ${CMAKE_BINARY_DIR}/${FIGURINE_APP_ID}.metainfo.xml @ONLY)

# The licence in Debian's machine-readable copyright format, its text as published.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE figurine_licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" figurine_licence_body "${figurine_licence}")
string(STRIP "${figurine_licence_body}" figurine_licence_body)
string(REGEX REPLACE "\n\n" "\n.\n" figurine_licence_body "${figurine_licence_body}")
string(REGEX REPLACE "\n" "\n " figurine_licence_body "${figurine_licence_body}")
file(WRITE ${CMAKE_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: figurine\n"
  "Source: ${FIGURINE_HOMEPAGE}\n\n"
  "Files: *\n"
  "Copyright: 2026 Figurine authors\n"
  "License: Expat\n"
  " ${figurine_licence_body}\n")

# Man page and changelog compressed as Debian installs them (-n: no name or time inside, so
# the same source gives the same bytes).
find_program(FIGURINE_GZIP gzip REQUIRED)
set(figurine_compressed)
foreach(pair "figurine.1;figurine.1.gz" "changelog;changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${target}
    COMMAND ${FIGURINE_GZIP} -9n -c ${figurine_linux}/${source} > ${CMAKE_BINARY_DIR}/${target}
    DEPENDS ${figurine_linux}/${source} VERBATIM)
  list(APPEND figurine_compressed ${CMAKE_BINARY_DIR}/${target})
endforeach()
add_custom_target(figurine_linux_docs ALL DEPENDS ${figurine_compressed})

install(TARGETS figurine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/figurine.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_BINARY_DIR}/${FIGURINE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/figurine.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/user-guide.html ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${figurine_docdir})

# The Debian package. Its dependencies are read from the binary (dpkg-shlibdeps), plus what
# it loads or runs without linking: Qt's X11 platform plugin and xdg-open.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME figurine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Figurine authors")
set(CPACK_PACKAGE_CONTACT "Figurine authors <figurine@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated figure that stands on the desktop")
# One paragraph in lines Debian's tools show whole on an 80-column terminal.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Figurine puts one small animated character on the desktop, above the other"
  "windows. Everything around the figure is see-through and lets clicks pass"
  "to the window beneath. Its right-click menu keeps it on top, sets its"
  "opacity and size, mirrors it, starts it at log-in and binds a file or"
  "folder that a double-click on the figure opens, with a click sound. Every"
  "choice is kept in a small settings file per user.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FIGURINE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
