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
      "${CMAKE_SOURCE_DIR}/src/core/http_headers.cpp"
    LIBS CURL::libcurl OpenSSL::Crypto nlohmann_json::nlohmann_json)
  # The settings record reads the build's settings.
  target_compile_definitions(fuzz_modrinth_answers PRIVATE $<TARGET_PROPERTY:nolt_core,INTERFACE_COMPILE_DEFINITIONS>)
endif()
