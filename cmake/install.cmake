# What `cmake --install` puts under the prefix, and the Debian package that `cpack -G DEB` builds from it:
#   bin/busline, bin/busline-citygen, share/busline/assets/, the desktop entry and the icon.
# The binary finds its assets relative to itself (src/app/assets_dir.h).
include(GNUInstallDirs)

install(TARGETS busline busline-citygen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/busline/assets)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/busline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/busline.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME busline)
set(CPACK_PACKAGE_VENDOR "The Busline developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "City-bus driving and parking game")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/busline")
set(CPACK_PACKAGE_INSTALL_DIRECTORY busline)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Busline developers <busline@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the binaries link (SDL2, Box2D, SQLite, ...) as dpkg-shlibdeps finds them, and
# the font the widgets are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Drive a city bus through ten levels, park it exactly inside the stop zones, open the doors and let\n the passengers walk on and off before the level clock runs out.")
include(CPack)
