# The mod JAR metadata reader under libFuzzer.
if(NOLT_FUZZ)
  nolt_fuzz_target(jar_metadata LIBS nolt_fuzz_mod_inspect)
endif()
