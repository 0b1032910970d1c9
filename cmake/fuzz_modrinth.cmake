# The readers of Modrinth's answers.
if(NOLT_FUZZ)
  nolt_fuzz_target(modrinth_answers
    SOURCES
      "${CMAKE_SOURCE_DIR}/src/modrinth/api.cpp"
      "${CMAKE_SOURCE_DIR}/src/instance_store/profile.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/url.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/text.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/json.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/settings.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/http.cpp"
    LIBS CURL::libcurl OpenSSL::Crypto nlohmann_json::nlohmann_json)
  # The build settings the settings record reads, empty as in a plain build.
  target_compile_definitions(fuzz_modrinth_answers PRIVATE NOLT_OAUTH_CLIENT_ID="" NOLT_DISCORD_APPLICATION_ID=""
    NOLT_RELEASE_CHANNEL_URL="" NOLT_UPDATE_PUBLIC_KEY="")
endif()
