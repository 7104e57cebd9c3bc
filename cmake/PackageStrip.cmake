# Run by cpack on the staged files before it packs them: strips the programs
# as Debian's dh_strip does, symbols and the compiler's .comment and .note
# sections, which a stripped program does not need.
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${CPACK_TEMPORARY_DIRECTORY}/usr/bin")
endif()
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_KQXS_STRIP} --remove-section=.comment --remove-section=.note
                          ${program}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip ${program} failed: ${err}")
  endif()
endforeach()
