# The game's command line under libFuzzer: a version document read by the
# strict reader, through the classpath and the argument list.
if(NOLT_FUZZ)
  nolt_fuzz_target(launch_document SOURCES
    "${CMAKE_SOURCE_DIR}/src/game_launch/command_line.cpp"
    "${CMAKE_SOURCE_DIR}/src/downloader/plan.cpp"
    "${CMAKE_SOURCE_DIR}/src/downloader/metadata.cpp"
    "${CMAKE_SOURCE_DIR}/src/downloader/install_status.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/http.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/http_headers.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/game_version.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/safe_path.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/safe_name.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/plain_files.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/settings.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/json.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/text.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/file_system.cpp"
    LIBS CURL::libcurl OpenSSL::Crypto)
  target_compile_definitions(fuzz_launch_document PRIVATE $<TARGET_PROPERTY:nolt_core,INTERFACE_COMPILE_DEFINITIONS>)
endif()
