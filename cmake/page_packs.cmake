# The page's modpack browser end to end: the fake Modrinth with the test modpack
# that the page tests in headless Chromium (frontend/e2e/packs.e2e.mjs) start
# beside nolt-harness. Built next to nolt-harness, where those tests look for it.

if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  add_executable(nolt-pack-fakes "${CMAKE_SOURCE_DIR}/tests/e2e/page_packs/pack_fakes.cpp")
  target_link_libraries(nolt-pack-fakes PRIVATE nolt_fakeworld)
  set_target_properties(nolt-pack-fakes PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:nolt-harness>")
endif()
