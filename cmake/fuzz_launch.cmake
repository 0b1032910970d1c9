# The game's command line under libFuzzer: a version document read by the
# strict reader, through the classpath and the argument list.
if(NOLT_FUZZ)
  nolt_fuzz_target(launch_document LIBS nolt_fuzz_game_launch)
endif()
