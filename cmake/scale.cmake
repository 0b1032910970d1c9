# Scale tests: work at the program's caps (tens of thousands of files). Their
# label keeps them out of the sanitizer pass, where they would take minutes.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_SCALE_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/scale/*_test.cpp")
  add_executable(tests_e2e_scale ${NOLT_SCALE_TESTS})
  target_link_libraries(tests_e2e_scale PRIVATE nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_scale DISCOVERY_TIMEOUT 60 PROPERTIES LABELS scale TIMEOUT 600)
endif()
