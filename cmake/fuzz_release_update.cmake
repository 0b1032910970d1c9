# libFuzzer target for the reader of the release channel's envelope.
if(NOLT_FUZZ)
  nolt_fuzz_target(release_envelope LIBS nolt_fuzz_release_update)
endif()
