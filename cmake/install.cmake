# Game installation and download queue: the end-to-end suite through
# nolt-harness (with its reusable harness driver) and the install benchmark.

if(NOLT_TEST_HOOKS)
  # Drives nolt-harness over pipes; Java and loader end-to-end suites link it too.
  add_library(nolt_e2e_driver STATIC "${CMAKE_SOURCE_DIR}/tests/e2e/harness_driver.cpp")
  target_include_directories(nolt_e2e_driver PUBLIC "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(nolt_e2e_driver PUBLIC nolt_core)
  target_compile_definitions(nolt_e2e_driver PUBLIC NOLT_HARNESS_PATH="$<TARGET_FILE:nolt-harness>")
  add_dependencies(nolt_e2e_driver nolt-harness)

  file(GLOB NOLT_INSTALL_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/install/*_test.cpp")
  add_executable(tests_e2e_install ${NOLT_INSTALL_E2E_TESTS})
  target_link_libraries(tests_e2e_install PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_install DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)

  # Not part of pass/fail: bench/run-install-bench builds and runs it.
  add_executable(nolt-install-bench EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/install_bench.cpp")
  target_link_libraries(nolt-install-bench PRIVATE nolt_e2e_driver nolt_fakeworld)
endif()
