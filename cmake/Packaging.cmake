# The Debian package of the editor, built in a build folder with `cpack -G DEB`
# (tools/make-package.sh builds the editor and runs it). It holds what the
# installation puts under the prefix for the program, not the image library's
# files for other programs (component raster): the program in /usr/bin, the
# desktop entry, its icon and the workspace MIME type under /usr/share, and the
# program's data (projection catalogue, sample map, manuals) in
# /usr/share/terravue-desktop, where the program finds them from /usr/bin.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME terravue-desktop)
set(CPACK_PACKAGE_VERSION 1.04)
set(CPACK_PACKAGE_VENDOR Veltrin)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Map editor for GPS field data collection")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Edit map layers of points, lines, areas, texts and georeferenced images,\n"
       "record positions from a GPS receiver or a data logger into them, and\n"
       "exchange layers as shapefiles. Maps are workspaces of SQLite layer files\n"
       "in any coordinate system of the EPSG registry. Manuals in English and German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Terravue Desktop developers <terravue-desktop@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps (the database client
# library libpq5 among them: a server is the team's, never the package's). Beside them it needs
# to start: the toolkit's platform plugin for X (qt6-qpa-plugins, which the
# toolkit's own packages only recommend, so an installation without
# recommendations would have none), the SVG image plugin that the toolkit loads
# with its image formats (libqt6svg6), and the fonts its text faces map to
# (platform/gdi/FontDatabase.cpp). The desktop's opener, which shows the
# manuals, is recommended: the program starts and tells the user without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
