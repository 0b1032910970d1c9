# The page's mod views end to end: the fake Modrinth that the page tests in
# headless Chromium (frontend/e2e/mods.e2e.mjs) start beside nolt-harness. Built
# next to nolt-harness, where those tests look for it.

if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  add_executable(nolt-mod-page-fakes "${CMAKE_SOURCE_DIR}/tests/e2e/page_mods/mod_page_fakes.cpp")
  target_link_libraries(nolt-mod-page-fakes PRIVATE nolt_fakeworld)
  set_target_properties(nolt-mod-page-fakes PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:nolt-harness>")
endif()
