# Makes DB from the shipped history HISTORY with the import tool IMPORT, unless
# DB already exists: a results file there is the user's and is never touched.
# The tool writes a neighbouring file that is renamed only once complete, so an
# interrupted build leaves no partial DB behind.
if(EXISTS "${DB}")
  return()
endif()
set(partial "${DB}.part")
file(REMOVE "${partial}")
execute_process(COMMAND "${IMPORT}" "${HISTORY}" --db "${partial}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "Could not make ${DB} from ${HISTORY}: ${err}")
endif()
file(RENAME "${partial}" "${DB}")
string(STRIP "${out}" out)
message(STATUS "KQXS.db: ${out}")
