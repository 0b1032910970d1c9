# Modrinth search and version lists end to end through the harness (on the
# shared harness driver) against the fake Modrinth API and CDN.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_MODRINTH_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/modrinth/*_test.cpp")
  add_executable(tests_e2e_modrinth ${NOLT_MODRINTH_E2E_TESTS})
  target_link_libraries(tests_e2e_modrinth PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_modrinth DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()
