# The managed Java runtime end to end through nolt-harness, on the shared
# harness driver, against the fake Adoptium and release-asset hosts.

if(NOLT_TEST_HOOKS)
  file(GLOB NOLT_JAVA_E2E_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/java/*_test.cpp")
  add_executable(tests_e2e_java ${NOLT_JAVA_E2E_TESTS})
  target_link_libraries(tests_e2e_java PRIVATE nolt_e2e_driver nolt_fakeworld GTest::gtest_main)
  gtest_discover_tests(tests_e2e_java DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)

  # A runtime that really runs: Debian's OpenJDK 17 (a test dependency that
  # scripts/bootstrap installs) packed at build time as a Temurin Linux JRE.
  set(NOLT_TEST_JAVA17_HOME "/usr/lib/jvm/java-17-openjdk-amd64" CACHE PATH
    "Java 17 whose runtime the Java end-to-end tests pack as a Temurin package")
  set(debian_jre_package "${CMAKE_BINARY_DIR}/fixtures/debian-jre-17.tar.gz")
  set(debian_jre_release "${CMAKE_BINARY_DIR}/fixtures/debian-jre-17.json")
  if(EXISTS "${NOLT_TEST_JAVA17_HOME}/release")
    add_custom_command(
      OUTPUT "${debian_jre_package}" "${debian_jre_release}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/fixtures"
      COMMAND python3 "${CMAKE_SOURCE_DIR}/tests/e2e/java/pack_debian_jre.py" "${NOLT_TEST_JAVA17_HOME}"
              "${debian_jre_package}" "${debian_jre_release}"
      DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/java/pack_debian_jre.py" "${NOLT_TEST_JAVA17_HOME}/release"
      COMMENT "Packing Debian's Java 17 as a Temurin Linux package"
      VERBATIM)
    add_custom_target(nolt_debian_jre_package DEPENDS "${debian_jre_package}" "${debian_jre_release}")
    add_dependencies(tests_e2e_java nolt_debian_jre_package)
  else()
    message(WARNING "No Java 17 at ${NOLT_TEST_JAVA17_HOME} (scripts/bootstrap installs openjdk-17-jdk-headless): "
                    "the real-runtime Java test will fail")
  endif()
  target_compile_definitions(tests_e2e_java PRIVATE NOLT_DEBIAN_JRE_PACKAGE="${debian_jre_package}"
    NOLT_DEBIAN_JRE_RELEASE="${debian_jre_release}")
endif()
