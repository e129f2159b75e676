# Regenerates the device text table into the build folder and compares it with the committed one.
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${GENERATED} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The table generator failed (${result}).")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GENERATED} ${COMMITTED}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} is out of date: regenerate it with ${GENERATOR}.")
endif()
