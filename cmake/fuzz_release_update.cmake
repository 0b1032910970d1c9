# libFuzzer target for the reader of the release channel's envelope.
if(NOLT_FUZZ)
  nolt_fuzz_target(release_envelope
    SOURCES
      "${CMAKE_SOURCE_DIR}/src/release_update/envelope.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/json.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/base64.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/ed25519.cpp"
      "${CMAKE_SOURCE_DIR}/src/platform/linux/system_info.cpp"
    LIBS OpenSSL::Crypto nlohmann_json::nlohmann_json)
endif()
