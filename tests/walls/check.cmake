# Builds each probe target and fails unless every build fails for want of the widget header.
foreach(target ${TARGETS})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target}: a widget header compiled in a library without widgets")
  endif()
  if(NOT "${out}${err}" MATCHES "QWidget: No such file")
    message(FATAL_ERROR "${target}: the probe failed for another reason:\n${out}${err}")
  endif()
  message(STATUS "${target}: widget header refused")
endforeach()
