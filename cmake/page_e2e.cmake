# Page end-to-end tests: the built page in headless Chromium (Debian's, never a
# downloaded one) against the real core behind `nolt-harness --http`. Every file
# frontend/e2e/*.e2e.mjs is part of the suite; screenshots go to artifacts/.

if(NOT NOLT_TEST_HOOKS OR NOT TARGET nolt-harness)
  return()
endif()

find_program(NOLT_NODE node)
find_program(NOLT_CHROMIUM chromium)
if(NOT NOLT_NODE OR NOT NOLT_CHROMIUM)
  if("$ENV{CI}" STREQUAL "true" OR "$ENV{CI}" STREQUAL "1")
    message(FATAL_ERROR "Page end-to-end tests cannot run under CI=true: node or chromium is missing")
  endif()
  message(STATUS "Page end-to-end tests left out: node or chromium is missing")
  return()
endif()

# The harness serves the page table built into the core when that table holds the
# page build; otherwise (no page build when CMake ran) it serves frontend/dist itself.
function(nolt_add_page_e2e)
  set(page_env "")
  get_target_property(core_sources nolt_core SOURCES)
  if(NOT core_sources MATCHES "/page_table\\.cpp" OR NOT NOLT_EMBEDDED_PAGE_DIR STREQUAL "${CMAKE_SOURCE_DIR}/frontend/dist")
    set(page_env "NOLT_PAGE_DIR=${CMAKE_SOURCE_DIR}/frontend/dist")
  endif()
  add_test(NAME page.e2e
    COMMAND "${NOLT_NODE}" "${CMAKE_SOURCE_DIR}/frontend/e2e/run.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/frontend")
  set_tests_properties(page.e2e PROPERTIES
    LABELS "page"
    TIMEOUT 600
    SKIP_RETURN_CODE 77
    ENVIRONMENT "NOLT_HARNESS=$<TARGET_FILE:nolt-harness>;NOLT_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts;NOLT_CHROMIUM=${NOLT_CHROMIUM};${page_env}")
endfunction()
cmake_language(DEFER CALL nolt_add_page_e2e)
