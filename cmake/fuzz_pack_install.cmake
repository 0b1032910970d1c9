# The modpack readers under libFuzzer: the archive side of the plan (the entry
# scan, the index reader, the file rules and the overrides; nothing is
# fetched) and the readers of the modpack search and version answers.
if(NOLT_FUZZ)
  nolt_fuzz_target(mrpack_archive LIBS nolt_fuzz_pack_install)
  nolt_fuzz_target(pack_answers LIBS nolt_fuzz_pack_install)
endif()
