# The self-update end to end through nolt-harness against the fake release channel.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_UPDATE_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/update/*_test.cpp")
  add_executable(tests_e2e_update ${NOLT_UPDATE_E2E_TESTS})
  target_link_libraries(tests_e2e_update PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_update DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()

# The release channel that the page's update tests in headless Chromium
# (frontend/e2e/update.e2e.mjs) start beside nolt-harness, built next to it.
if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  nolt_fakes_program(nolt-update-fakes tests/e2e/page_update/update_fakes.cpp)
endif()
