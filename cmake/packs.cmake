# Resource and shader pack installs, the modpack plan and the pack progress
# end to end through the harness against the fake Modrinth API and CDN.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_PACKS_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/packs/*_test.cpp")
  add_executable(tests_e2e_packs ${NOLT_PACKS_E2E_TESTS})
  target_link_libraries(tests_e2e_packs PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_packs DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()

# The fake Modrinth catalog that the page's resource tests in headless Chromium
# (frontend/e2e/resources.e2e.mjs) start beside nolt-harness, built next to it.
if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  nolt_fakes_program(nolt-resource-fakes tests/e2e/page_resources/resource_fakes.cpp)
endif()
