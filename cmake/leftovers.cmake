# Runs killed where they leave files behind, and the next run that reclaims
# them, through nolt-harness against the fake Mojang and Adoptium hosts.

if(NOLT_TEST_HOOKS)
  add_executable(tests_e2e_leftovers "${CMAKE_SOURCE_DIR}/tests/e2e/leftovers/leftovers_e2e_test.cpp")
  target_link_libraries(tests_e2e_leftovers PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_leftovers DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()
