# The Debian package as cpack makes it passes lintian: no error. Every tag
# lintian gives is printed, so that a warning shows in the test's output.
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("rc EQUAL 0" "cpack failed: ${out}${err}")
file(GLOB deb ${WORK}/*.deb)
list(LENGTH deb count)
expect("count EQUAL 1" "cpack made ${count} packages: ${deb}")

execute_process(COMMAND ${LINTIAN} --display-info --pedantic ${deb}
                RESULT_VARIABLE rc OUTPUT_VARIABLE tags ERROR_VARIABLE err)
message("lintian ${deb}:\n${tags}${err}")
expect("NOT tags MATCHES \"(^|\n)E: \"" "lintian reports errors")
expect("rc EQUAL 0" "lintian failed (${rc})")
