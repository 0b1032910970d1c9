# The account's system layers: the secret service for the remembered session.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(nolt_core PUBLIC PkgConfig::LIBSECRET)

# The account end to end through nolt-harness against the fake Microsoft,
# Xbox and game services, with a stand-in browser and the real keyring.
if(NOLT_TEST_HOOKS)
  add_executable(nolt-test-browser "${CMAKE_SOURCE_DIR}/tests/e2e/account/test_browser.cpp")
  target_link_libraries(nolt-test-browser PRIVATE nolt_core)

  file(GLOB NOLT_ACCOUNT_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/account/*_test.cpp")
  if(NOLT_ACCOUNT_E2E_TESTS)
    add_executable(tests_e2e_account ${NOLT_ACCOUNT_E2E_TESTS})
    target_link_libraries(tests_e2e_account PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
    target_compile_definitions(tests_e2e_account PRIVATE NOLT_TEST_BROWSER_PATH="$<TARGET_FILE:nolt-test-browser>")
    add_dependencies(tests_e2e_account nolt-test-browser nolt-harness)
    # One keyring entry for the whole session: these tests take turns.
    gtest_discover_tests(tests_e2e_account DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300 RESOURCE_LOCK nolt_keyring)
  endif()
endif()

# The account services for the page's Chromium tests (frontend/e2e/), started
# beside nolt-harness, where those tests look for it.
if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  nolt_fakes_program(nolt-account-fakes tests/e2e/page_account/account_fakes.cpp)
  target_compile_definitions(nolt-account-fakes PRIVATE NOLT_TEST_BROWSER_PATH="$<TARGET_FILE:nolt-test-browser>")
  add_dependencies(nolt-account-fakes nolt-test-browser)
endif()
