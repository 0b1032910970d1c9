# Fabric and Quilt end to end through the harness against the fake loader services.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_LOADERS_E2E_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/loaders/*.cpp")
  add_executable(e2e_loaders ${NOLT_LOADERS_E2E_SOURCES})
  target_link_libraries(e2e_loaders PRIVATE nolt_fakeworld GTest::gtest)
  add_dependencies(e2e_loaders nolt-harness)
  add_test(NAME loaders.e2e COMMAND e2e_loaders "$<TARGET_FILE:nolt-harness>")
  set_tests_properties(loaders.e2e PROPERTIES LABELS "e2e" TIMEOUT 300)
endif()
