# What `cpack -G DEB` in the build folder packs: the program and every tool in
# /usr/bin, the shipped history in /usr/share/kqxs (an installed copy makes each
# user's KQXS.db from it at first start), a desktop entry and its icon.
include(GNUInstallDirs)

install(TARGETS kqxs kqxs-import kqxs-info kqxs-kiemdinh kqxs-thongke kqxs-update
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KQXS_HISTORY} ${CMAKE_SOURCE_DIR}/data/README.md
              ${CMAKE_SOURCE_DIR}/data/xsmb.LICENSE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kqxs)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kqxs.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kqxs.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kqxs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Statistics of lô sets for the Northern-region daily lottery draw")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps every published draw day in a results file, fetches missing days from public results websites, and evaluates all sets of k lô over the days before a chosen date. Ships the draw history from 2005-10-01 to 2026-08-22.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kqxs_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KQXS developers <kqxs@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link come from dpkg-shlibdeps; these are
# what they load at run time without linking: Qt's SQLite driver, OpenSSL for
# the HTTPS results sources, and fonts with Vietnamese letters. libxlsxwriter,
# which writes the saved workbooks, is linked and named as well, so the package
# says it needs it even where dpkg-shlibdeps does not run. Noto Sans is the
# windows' first font where Segoe UI is missing (its digits fit the draw grid's
# narrow columns; with DejaVu Sans the grid scrolls sideways): recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libssl3, libxlsxwriter4, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core")
include(CPack)
