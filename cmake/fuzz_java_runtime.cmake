# The tar reader of runtime packages and the link destinations it yields.
if(NOLT_FUZZ)
  nolt_fuzz_target(runtime_archive LIBS nolt_fuzz_java_runtime)
endif()
