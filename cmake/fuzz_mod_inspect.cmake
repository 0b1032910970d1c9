# The mod JAR metadata reader under libFuzzer.
if(NOLT_FUZZ)
  nolt_fuzz_target(jar_metadata
    SOURCES "${CMAKE_SOURCE_DIR}/src/mod_inspect/jar_metadata.cpp"
      "${CMAKE_SOURCE_DIR}/src/core/zip_reader.cpp" "${CMAKE_SOURCE_DIR}/src/core/text.cpp"
    LIBS nlohmann_json::nlohmann_json PkgConfig::LIBZIP)
endif()
