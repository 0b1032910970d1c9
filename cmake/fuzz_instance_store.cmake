# The stored instance file reader.
if(NOLT_FUZZ)
  nolt_fuzz_target(instance_profile
    SOURCES "${CMAKE_SOURCE_DIR}/src/instance_store/profile.cpp" "${CMAKE_SOURCE_DIR}/src/core/json.cpp"
    LIBS nlohmann_json::nlohmann_json)
endif()
