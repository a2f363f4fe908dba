# Asked for help, the factory-files tool prints its usage line, ended by a
# newline, on standard output, nothing on standard error, and succeeds; a
# command line it cannot use gets the same line on standard error and code 2.
# Run with -DTOOL=<path of nuvolex-factory-files>.
set(usage "usage: nuvolex-factory-files [--output FOLDER]\n")
foreach(arg --help -h)
  execute_process(COMMAND "${TOOL}" ${arg} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR NOT out STREQUAL usage OR NOT err STREQUAL "")
    message(FATAL_ERROR "${arg}: exit ${code}, stdout [${out}], stderr [${err}]")
  endif()
endforeach()
execute_process(COMMAND "${TOOL}" --output RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL usage)
  message(FATAL_ERROR "--output alone: exit ${code}, stdout [${out}], stderr [${err}]")
endif()
