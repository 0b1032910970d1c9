# World backups end to end through nolt-harness: a nested world backed up,
# changed, verified and recovered; a harness killed mid-backup; the limit of
# 100; the backups folder shown through a recording opener.

if(NOLT_TEST_HOOKS)
  add_executable(tests_e2e_backups "${CMAKE_SOURCE_DIR}/tests/e2e/backups/backups_e2e_test.cpp")
  target_link_libraries(tests_e2e_backups PRIVATE nolt_e2e_driver nolt_test_support GTest::gtest_main)
  gtest_discover_tests(tests_e2e_backups DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()

if(NOLT_TEST_HOOKS)
  # Not part of pass/fail: bench/run-backup-bench builds and runs it.
  add_executable(nolt-backup-bench EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/backup_bench.cpp")
  target_link_libraries(nolt-backup-bench PRIVATE nolt_core)
endif()
