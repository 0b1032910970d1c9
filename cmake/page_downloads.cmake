# The page's download views end to end: the fake outside services that the page
# tests in headless Chromium (frontend/e2e/downloads.e2e.mjs) start beside
# nolt-harness. Built next to nolt-harness, where those tests look for it.

if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  add_executable(nolt-page-fakes "${CMAKE_SOURCE_DIR}/tests/e2e/page_downloads/page_fakes.cpp")
  target_link_libraries(nolt-page-fakes PRIVATE nolt_fakeworld)
  set_target_properties(nolt-page-fakes PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:nolt-harness>")
endif()
