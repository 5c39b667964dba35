# Builds every probe target in one run that keeps going past failures, and fails unless each
# probe failed, each because its wall refused the header.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGETS} -- -k 0
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "every header beyond the walls compiled:\n${all}")
endif()
foreach(target ${TARGETS})
  # The probe's part of the output: from its FAILED line to the next build step.
  string(REGEX MATCH "FAILED: [^\n]*/${target}\\.dir/.*" part "${all}")
  if(NOT part)
    message(FATAL_ERROR "${target}: a header beyond the library's wall compiled")
  endif()
  string(FIND "${part}" "\n[" next)
  if(next GREATER 0)
    string(SUBSTRING "${part}" 0 ${next} part)
  endif()
  if(NOT part MATCHES "(No such file|in a library without widgets|in a library limited to Qt Core)")
    message(FATAL_ERROR "${target}: the probe failed for another reason:\n${part}")
  endif()
  message(STATUS "${target}: refused")
endforeach()
