# The Discord IPC frame reader under libFuzzer.
if(NOLT_FUZZ)
  nolt_fuzz_target(ipc_frame LIBS nolt_fuzz_discord_presence)
endif()
