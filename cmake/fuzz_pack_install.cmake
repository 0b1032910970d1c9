# The archive side of the modpack plan under libFuzzer: the entry scan, the
# index reader, the file rules and the overrides (nothing is fetched).
if(NOLT_FUZZ)
  nolt_fuzz_target(mrpack_archive
    SOURCES
      "${CMAKE_SOURCE_DIR}/src/pack_install/pack_archive.cpp"
      "${CMAKE_SOURCE_DIR}/src/pack_install/pack_progress.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/zip_reader.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/game_version.cpp"
      "${CMAKE_SOURCE_DIR}/src/modrinth/api.cpp"
      "${CMAKE_SOURCE_DIR}/src/instance_store/profile.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/url.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/text.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/json.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/settings.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/http.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/http_headers.cpp"
    LIBS PkgConfig::LIBZIP CURL::libcurl OpenSSL::Crypto nlohmann_json::nlohmann_json)
  target_compile_definitions(fuzz_mrpack_archive PRIVATE $<TARGET_PROPERTY:nolt_core,INTERFACE_COMPILE_DEFINITIONS>)
endif()

# The readers of the modpack search and version answers.
if(NOLT_FUZZ)
  nolt_fuzz_target(pack_answers
    SOURCES
      "${CMAKE_SOURCE_DIR}/src/pack_install/pack_answers.cpp"
      "${CMAKE_SOURCE_DIR}/src/modrinth/search_hits.cpp"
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
  target_compile_definitions(fuzz_pack_answers PRIVATE $<TARGET_PROPERTY:nolt_core,INTERFACE_COMPILE_DEFINITIONS>)
endif()
