# What `cpack -G DEB` in the build folder packs: the program and every tool in
# /usr/bin with their manual pages, the shipped history in /usr/share/kqxs (an
# installed copy makes each user's KQXS.db from it at first start), a desktop
# entry, its icons and AppStream metadata, a systemd user timer for
# kqxs-update (off until the user enables it), and Debian's copyright and
# changelog in /usr/share/doc/kqxs.
include(GNUInstallDirs)

set(KQXS_MAINTAINER "KQXS developers <kqxs@example.org>"
    CACHE STRING "The package's maintainer, as \"Name <address>\": whoever answers for it")

install(TARGETS kqxs kqxs-import kqxs-info kqxs-kiemdinh kqxs-thongke kqxs-update
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KQXS_HISTORY} ${CMAKE_SOURCE_DIR}/data/README.md
              ${CMAKE_SOURCE_DIR}/data/xsmb.LICENSE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kqxs)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KQXS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KQXS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kqxs.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KQXS_APP_ID}.svg)
foreach(size ${KQXS_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/kqxs-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${KQXS_APP_ID}.png)
endforeach()
# systemd looks for user units in /usr/lib, not in the multiarch library folder.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kqxs-update.service
              ${CMAKE_SOURCE_DIR}/packaging/kqxs-update.timer
        DESTINATION lib/systemd/user)

# Debian's changelog of the package and the AppStream releases, whose newest
# entries are this version; a native package has its changelog as
# changelog.gz, compressed without a time stamp.
set(KQXS_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${KQXS_CHANGELOG} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^kqxs \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "The newest entry of packaging/changelog is not version ${PROJECT_VERSION}: ${newest}")
endif()
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/${KQXS_APP_ID}.metainfo.xml newest
     REGEX "<release " LIMIT_COUNT 1)
if(NOT newest MATCHES "version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "The newest release of the AppStream metadata is not ${PROJECT_VERSION}: ${newest}")
endif()
set(KQXS_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${KQXS_DOC_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${KQXS_CHANGELOG} ${KQXS_DOC_DIR}/changelog
  COMMAND gzip -9nf ${KQXS_DOC_DIR}/changelog
  DEPENDS ${KQXS_CHANGELOG}
  COMMENT "Compressing the changelog" VERBATIM)

# A manual page for every program, made from its --help by help2man.
find_program(HELP2MAN help2man REQUIRED)
set(man_kqxs "thống kê bộ lô theo kết quả xổ số miền Bắc (cửa sổ)")
set(man_kqxs-import "nhập kho kết quả xổ số (CSV) vào KQXS.db")
set(man_kqxs-info "cho biết KQXS.db có những ngày nào")
set(man_kqxs-kiemdinh "kiểm định một thiết lập thống kê so với ngẫu nhiên")
set(man_kqxs-thongke "thống kê bộ lô trên dòng lệnh")
set(man_kqxs-update "lấy kết quả xổ số còn thiếu vào KQXS.db")
set(KQXS_MAN_PAGES "")
foreach(program kqxs kqxs-import kqxs-info kqxs-kiemdinh kqxs-thongke kqxs-update)
  set(page ${KQXS_DOC_DIR}/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}>
            -DNAME=${man_${program}} -DVERSION=${PROJECT_VERSION} -DOUT=${page} -DTIMEOUT=20
            -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the manual page of ${program}" VERBATIM)
  list(APPEND KQXS_MAN_PAGES ${page})
endforeach()
add_custom_target(kqxs_docs ALL DEPENDS ${KQXS_DOC_DIR}/changelog.gz ${KQXS_MAN_PAGES})
# A window that opens on --help works on the build's KQXS.db until it is
# ended: only once the build has placed it.
add_dependencies(kqxs_docs kqxs_db)
install(FILES ${KQXS_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${KQXS_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told to accept, each with its reason in the file.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kqxs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kqxs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Statistics of lô sets for the Northern-region daily lottery draw")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps every published draw day in a results file, fetches missing days from
public results websites, and evaluates all sets of k lô over the days before a
chosen date, each ranking beside what chance histories reach. Ships the draw
history from 2005-10-01 to 2026-08-22, the window and the command-line tools
kqxs-update, kqxs-import, kqxs-info, kqxs-thongke and kqxs-kiemdinh.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped after staging (PackageStrip.cmake), as dh_strip does.
set(CPACK_STRIP_FILES OFF)
set(CPACK_KQXS_STRIP ${CMAKE_STRIP}) # CPackConfig.cmake keeps the CPACK_ settings
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kqxs_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KQXS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the programs link (libxlsxwriter among them) come from
# dpkg-shlibdeps; these are what they load at run time without linking: Qt's
# SQLite driver, OpenSSL for the HTTPS results sources, and fonts with
# Vietnamese letters. Noto Sans is the windows' first font where Segoe UI is
# missing (its digits fit the draw grid's narrow columns; with DejaVu Sans the
# grid scrolls sideways), and every results source is fetched over HTTPS,
# which needs the certificate authorities: both recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libssl3, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, fonts-noto-core")
include(CPack)
