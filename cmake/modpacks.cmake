# Modpack search, versions and install end to end through the harness (on the
# shared harness driver) against the fake Modrinth API and CDN, and the launch
# of a pack instance on the scripted java of the launch scene.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_MODPACK_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/modpacks/*_test.cpp")
  add_executable(tests_e2e_modpacks ${NOLT_MODPACK_E2E_TESTS})
  target_link_libraries(tests_e2e_modpacks PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  target_compile_definitions(tests_e2e_modpacks PRIVATE NOLT_TEST_BROWSER_PATH="$<TARGET_FILE:nolt-test-browser>")
  add_dependencies(tests_e2e_modpacks nolt-test-browser nolt-harness)
  gtest_discover_tests(tests_e2e_modpacks DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()
