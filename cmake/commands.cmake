# Command permissions generated from the capability and manifest files, the
# harness's HTTP bridge, and the harness end-to-end tests.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(NOLT_CAPABILITY_FILE "${CMAKE_SOURCE_DIR}/capabilities/nolt-main.json")
file(GLOB NOLT_PERMISSION_MANIFESTS CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/permissions/*.json" "${CMAKE_SOURCE_DIR}/permissions/core/*.json")
list(SORT NOLT_PERMISSION_MANIFESTS)
set(NOLT_PERMISSION_TABLES "${CMAKE_BINARY_DIR}/generated/app/permission_tables.cpp")

add_custom_command(
  OUTPUT "${NOLT_PERMISSION_TABLES}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated/app"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/gen_permissions.py"
          --capability "${NOLT_CAPABILITY_FILE}" --manifests ${NOLT_PERMISSION_MANIFESTS}
          --out "${NOLT_PERMISSION_TABLES}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/gen_permissions.py" "${NOLT_CAPABILITY_FILE}" ${NOLT_PERMISSION_MANIFESTS}
  COMMENT "Generating the command permission tables"
  VERBATIM)
target_sources(nolt_core PRIVATE "${NOLT_PERMISSION_TABLES}")

if(NOLT_TEST_HOOKS)
  # The harness's --http bridge for page tests.
  target_link_libraries(nolt-harness PRIVATE PkgConfig::HTTPLIB)

  # End to end through the harness's standard input and its HTTP bridge.
  add_test(NAME harness.commands
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/harness/harness_test.py" "$<TARGET_FILE:nolt-harness>")
  set_tests_properties(harness.commands PROPERTIES LABELS "e2e" TIMEOUT 120)

  # The generator refuses broken inputs.
  add_test(NAME tools.gen_permissions
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/app/gen_permissions_test.py"
            "${CMAKE_SOURCE_DIR}/tools/gen_permissions.py")
  set_tests_properties(tools.gen_permissions PROPERTIES LABELS "unit" TIMEOUT 60)
endif()

# The bridge serves the embedded page table when the build links one into the
# core (known only once every area's CMake has run).
function(nolt_harness_use_embedded_pages)
  get_target_property(core_sources nolt_core SOURCES)
  if(core_sources MATCHES "/page_table\\.cpp")
    target_compile_definitions(nolt-harness PRIVATE NOLT_HARNESS_EMBEDDED_PAGES=1)
  endif()
endfunction()
if(NOLT_TEST_HOOKS)
  cmake_language(DEFER CALL nolt_harness_use_embedded_pages)
endif()
