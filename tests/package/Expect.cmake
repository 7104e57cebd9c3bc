# expect("<if() condition>" message): fails the test unless the condition holds.
function(expect condition message)
  cmake_language(EVAL CODE "
    if(NOT (${condition}))
      message(FATAL_ERROR [==[${message}]==])
    endif()")
endfunction()
