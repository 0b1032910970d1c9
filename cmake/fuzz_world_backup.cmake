# The backup manifest reader and the backup name and path rules.
if(NOLT_FUZZ)
  nolt_fuzz_target(backup_manifest
    SOURCES "${CMAKE_SOURCE_DIR}/src/world_backup/manifest.cpp" "${CMAKE_SOURCE_DIR}/src/world_backup/path_rules.cpp"
            "${CMAKE_SOURCE_DIR}/src/core/json.cpp"
    LIBS nlohmann_json::nlohmann_json)
endif()
