# The page's download views end to end: the fake outside services that the page
# tests in headless Chromium (frontend/e2e/downloads.e2e.mjs) start beside
# nolt-harness. Built next to nolt-harness, where those tests look for it.

if(NOLT_TEST_HOOKS AND TARGET nolt_fakeworld AND TARGET nolt-harness)
  nolt_fakes_program(nolt-page-fakes tests/e2e/page_downloads/page_fakes.cpp)
endif()
