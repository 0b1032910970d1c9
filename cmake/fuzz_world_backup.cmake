# The backup manifest reader and the backup name and path rules.
if(NOLT_FUZZ)
  nolt_fuzz_target(backup_manifest LIBS nolt_fuzz_world_backup)
endif()
