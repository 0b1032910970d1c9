# The mod check's peak heap use on hostile JARs, measured by a counting allocator
# that replaces malloc in its own program. Sanitizer builds bring their own
# allocator, so the program exists only without them.

if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND NOT NOLT_SANITIZE AND NOT NOLT_TSAN)
  add_executable(tests_mod_check_memory "${CMAKE_SOURCE_DIR}/tests/memory/jar_peak_memory.cpp")
  target_link_libraries(tests_mod_check_memory PRIVATE nolt_core nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_mod_check_memory DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit TIMEOUT 300)
endif()
