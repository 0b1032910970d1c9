# The Discord IPC frame reader under libFuzzer.
if(NOLT_FUZZ)
  nolt_fuzz_target(ipc_frame
    SOURCES "${CMAKE_SOURCE_DIR}/src/discord_presence/ipc_frame.cpp"
    LIBS nlohmann_json::nlohmann_json)
endif()
