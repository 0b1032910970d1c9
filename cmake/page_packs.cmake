# The page's modpack browser end to end: the fake Modrinth with the test modpack
# that the page tests in headless Chromium (frontend/e2e/packs.e2e.mjs) start
# beside nolt-harness. Built next to nolt-harness, where those tests look for it.

if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  nolt_fakes_program(nolt-pack-fakes tests/e2e/page_packs/pack_fakes.cpp)
endif()
