# Run by CPack (CPACK_PRE_BUILD_SCRIPTS of windows_package.cmake) once the
# zip's files are staged and stripped: signs the staged program, so that the
# zip holds the signed one. scripts/sign-windows reads the signing settings
# from the environment and says so when there are none.
set(program ${CPACK_TEMPORARY_DIRECTORY}/${CPACK_GLOAMTEST_PROGRAM})
execute_process(COMMAND ${CPACK_GLOAMTEST_SIGN_SCRIPT} ${program} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "signing ${program} failed (exit status ${result})")
endif()
