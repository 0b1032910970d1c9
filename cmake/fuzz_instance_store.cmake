# The stored instance file reader.
if(NOLT_FUZZ)
  nolt_fuzz_target(instance_profile LIBS nolt_fuzz_instance_store)
endif()
