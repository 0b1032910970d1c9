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
