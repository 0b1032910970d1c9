# The game launch end to end through nolt-harness: the fake Mojang, Adoptium,
# loader and sign-in services, the stand-in browser, the scripted java of the
# fake runtimes and, for the real tier, Debian's Java 17 packed as a Temurin
# runtime running a game class compiled at test time.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_LAUNCH_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/launch/*_test.cpp")
  add_executable(tests_e2e_launch ${NOLT_LAUNCH_E2E_TESTS})
  target_link_libraries(tests_e2e_launch PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  target_compile_definitions(tests_e2e_launch PRIVATE NOLT_TEST_BROWSER_PATH="$<TARGET_FILE:nolt-test-browser>"
    NOLT_DEBIAN_JRE_PACKAGE="${CMAKE_BINARY_DIR}/fixtures/debian-jre-17.tar.gz"
    NOLT_DEBIAN_JRE_RELEASE="${CMAKE_BINARY_DIR}/fixtures/debian-jre-17.json"
    NOLT_TEST_JDK_HOME="${NOLT_TEST_JAVA17_HOME}")
  add_dependencies(tests_e2e_launch nolt-test-browser nolt-harness)
  if(TARGET nolt_debian_jre_package)
    add_dependencies(tests_e2e_launch nolt_debian_jre_package)
  endif()
  gtest_discover_tests(tests_e2e_launch DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
endif()

# The Discord presence is also tried on a game that the launch started.
if(NOLT_TEST_HOOKS AND TARGET tests_e2e_discord)
  target_compile_definitions(tests_e2e_discord PRIVATE NOLT_TEST_BROWSER_PATH="$<TARGET_FILE:nolt-test-browser>")
  add_dependencies(tests_e2e_discord nolt-test-browser nolt-harness)
endif()

# The page's play and readiness tests in headless Chromium start this world
# beside nolt-harness (frontend/e2e/launch.e2e.mjs).
if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  nolt_fakes_program(nolt-launch-fakes tests/e2e/page_launch/launch_fakes.cpp)
  target_compile_definitions(nolt-launch-fakes PRIVATE NOLT_TEST_BROWSER_PATH="$<TARGET_FILE:nolt-test-browser>")
  add_dependencies(nolt-launch-fakes nolt-test-browser)
endif()
