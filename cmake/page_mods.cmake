# The page's mod views end to end: the fake Modrinth that the page tests in
# headless Chromium (frontend/e2e/mods.e2e.mjs) start beside nolt-harness. Built
# next to nolt-harness, where those tests look for it.

if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  nolt_fakes_program(nolt-mod-page-fakes tests/e2e/page_mods/mod_page_fakes.cpp)
endif()
