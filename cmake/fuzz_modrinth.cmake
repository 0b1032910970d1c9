# The readers of Modrinth's answers.
if(NOLT_FUZZ)
  nolt_fuzz_target(modrinth_answers LIBS nolt_fuzz_modrinth)
endif()
