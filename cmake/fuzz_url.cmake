# The URL parser and the window's navigation guard built on it.
if(NOLT_FUZZ)
  nolt_fuzz_target(url SOURCES
    "${CMAKE_SOURCE_DIR}/src/core/url.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/text.cpp"
    "${CMAKE_SOURCE_DIR}/src/app/navigation_guard.cpp")
endif()
