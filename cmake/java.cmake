# The managed Java runtime end to end through nolt-harness, on the shared
# harness driver, against the fake Adoptium and release-asset hosts.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_JAVA_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/java/*_test.cpp")
  add_executable(tests_e2e_java ${NOLT_JAVA_E2E_TESTS})
  target_link_libraries(tests_e2e_java PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_java DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()
