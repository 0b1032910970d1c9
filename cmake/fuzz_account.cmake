# The sign-in's loopback callback reader and the account services' answer readers.
if(NOLT_FUZZ)
  nolt_fuzz_target(redirect_request SOURCES
    "${CMAKE_SOURCE_DIR}/src/account/redirect_listener.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/url.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/text.cpp")
  nolt_fuzz_target(service_answer SOURCES
    "${CMAKE_SOURCE_DIR}/src/account/service_answers.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/text.cpp"
    LIBS nlohmann_json::nlohmann_json)
endif()

# The skin rules (texture PNG header, active skin address, upload body) and the
# remembered-session record read back from the credential store.
if(NOLT_FUZZ)
  nolt_fuzz_target(skin_answers SOURCES
    "${CMAKE_SOURCE_DIR}/src/account/skin_rules.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/url.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/text.cpp"
    LIBS nlohmann_json::nlohmann_json)
  nolt_fuzz_target(stored_record SOURCES
    "${CMAKE_SOURCE_DIR}/src/account/stored_record.cpp"
    LIBS nlohmann_json::nlohmann_json)
endif()
