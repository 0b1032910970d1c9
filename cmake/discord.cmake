# Discord presence end to end through nolt-harness, against the fake Discord peer.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_DISCORD_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/discord/*_test.cpp")
  add_executable(tests_e2e_discord ${NOLT_DISCORD_E2E_TESTS})
  target_link_libraries(tests_e2e_discord PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_discord DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()
