# An installed copy (cmake --install, as the package lays it out) keeps its
# files in the user's data folder and makes KQXS.db there from the shipped
# history at first start; --db still names another results file.
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/usr
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
expect("rc EQUAL 0" "install failed: ${err}")
set(programs kqxs kqxs-import kqxs-info kqxs-kiemdinh kqxs-thongke kqxs-update)
list(TRANSFORM programs PREPEND bin/ OUTPUT_VARIABLE binaries)
list(TRANSFORM programs REPLACE "(.+)" "share/man/man1/\\1.1.gz" OUTPUT_VARIABLE pages)
foreach(file ${binaries} ${pages}
             share/kqxs/xsmb.csv.gz share/kqxs/README.md share/kqxs/xsmb.LICENSE
             share/doc/kqxs/copyright share/doc/kqxs/changelog.gz
             share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
             share/icons/hicolor/scalable/apps/${APP_ID}.svg
             share/icons/hicolor/48x48/apps/${APP_ID}.png
             lib/systemd/user/kqxs-update.service lib/systemd/user/kqxs-update.timer)
  expect("EXISTS ${WORK}/usr/${file}" "not installed: ${file}")
endforeach()
# A manual page is the program's --help, through help2man.
execute_process(COMMAND gzip -dc ${WORK}/usr/share/man/man1/kqxs-update.1.gz
                OUTPUT_VARIABLE page RESULT_VARIABLE rc)
string(FIND "${page}" [[\-\-db]] at)
expect("rc EQUAL 0 AND NOT at EQUAL -1" "kqxs-update's manual page lacks its options: ${page}")
file(GLOB installed RELATIVE ${WORK}/usr/bin ${WORK}/usr/bin/*)
list(SORT installed)
expect("installed STREQUAL \"kqxs;kqxs-import;kqxs-info;kqxs-kiemdinh;kqxs-thongke;kqxs-update\""
       "unexpected programs: ${installed}")

# First start with an empty home: ~/.local/share/kqxs.
set(ENV{HOME} ${WORK}/home)
unset(ENV{XDG_DATA_HOME})
execute_process(COMMAND ${WORK}/usr/bin/kqxs-info OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
expect("rc EQUAL 0" "kqxs-info failed: ${out}${err}")
expect("out MATCHES \"Ngày dùng được: 7530 trên 7530\"" "not the shipped history: ${out}")
expect("EXISTS ${WORK}/home/.local/share/kqxs/KQXS.db" "no KQXS.db in the user's data folder")
file(GLOB beside RELATIVE ${WORK}/usr/bin ${WORK}/usr/bin/*)
list(SORT beside)
expect("beside STREQUAL installed" "files made beside the installed programs: ${beside}")

# $XDG_DATA_HOME, when set, is the data folder.
set(ENV{XDG_DATA_HOME} ${WORK}/xdg)
execute_process(COMMAND ${WORK}/usr/bin/kqxs-info OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("rc EQUAL 0 AND out MATCHES \"Ngày dùng được: 7530\"" "with XDG_DATA_HOME: ${out}")
expect("EXISTS ${WORK}/xdg/kqxs/KQXS.db" "no KQXS.db in XDG_DATA_HOME/kqxs")

# --db overrides the rule: nothing is made in a fresh data folder.
set(ENV{XDG_DATA_HOME} ${WORK}/xdg2)
execute_process(COMMAND ${WORK}/usr/bin/kqxs-info --db ${WORK}/xdg/kqxs/KQXS.db
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("rc EQUAL 0 AND out MATCHES \"Ngày dùng được: 7530\"" "with --db: ${out}")
expect("NOT EXISTS ${WORK}/xdg2/kqxs/KQXS.db" "--db still made the user's KQXS.db")
