# The URL parser and the window's navigation guard built on it.
if(NOLT_FUZZ)
  nolt_fuzz_target(url LIBS nolt_fuzz_app)
endif()
