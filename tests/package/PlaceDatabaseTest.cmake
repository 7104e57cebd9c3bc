# The build makes KQXS.db from the shipped history when there is none, never
# touches one that is there, and leaves nothing behind when making it fails.
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)

function(place db history)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDB=${db} -DHISTORY=${history} -DIMPORT=${IMPORT}
                          -P ${PLACE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

place(${WORK}/KQXS.db ${HISTORY})
expect("rc EQUAL 0" "making KQXS.db failed: ${out}")
execute_process(COMMAND ${INFO} --db ${WORK}/KQXS.db OUTPUT_VARIABLE info RESULT_VARIABLE rc)
expect("rc EQUAL 0" "kqxs-info failed")
expect("info MATCHES \"Ngày dùng được: 7530 trên 7530\"" "KQXS.db is not the history: ${info}")
file(GLOB left ${WORK}/*)
expect("left STREQUAL \"${WORK}/KQXS.db\"" "files left beside KQXS.db: ${left}")

file(WRITE ${WORK}/KQXS.db "the user's own")
place(${WORK}/KQXS.db ${HISTORY})
file(READ ${WORK}/KQXS.db kept)
expect("rc EQUAL 0 AND kept STREQUAL \"the user's own\"" "an existing KQXS.db was touched: ${out}")

file(WRITE ${WORK}/bad.csv "date,special\n2024-02-30,1\n")
place(${WORK}/new.db ${WORK}/bad.csv)
expect("NOT rc EQUAL 0" "a bad history made a KQXS.db")
file(GLOB left ${WORK}/new.db*)
expect("left STREQUAL \"\"" "a failed build left ${left}")
