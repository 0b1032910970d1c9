# The window shell's build: the page embedder and the sources it generates
# (the embedded page file table and the window icon's pixels, both linked into
# nolt_core), and the real-window tests.

find_package(ZLIB REQUIRED)
add_executable(nolt-embed-page "${CMAKE_SOURCE_DIR}/tools/embed_page.cpp")
target_link_libraries(nolt-embed-page PRIVATE PkgConfig::BROTLI OpenSSL::Crypto ZLIB::ZLIB)
if(NOLT_SANITIZE OR NOLT_TSAN)
  # A build-time tool: sanitizer reports from it would only break the build.
  target_compile_options(nolt-embed-page PRIVATE -fno-sanitize=all)
  target_link_options(nolt-embed-page PRIVATE -fno-sanitize=all)
endif()

# The page build (frontend/dist, made by `npm run build`) when there is one,
# else the stand-in page kept beside the embedder. The dist glob is watched
# even while the folder is missing, so a later page build reconfigures.
set(NOLT_PAGE_BUILD_DIR "${CMAKE_SOURCE_DIR}/frontend/dist")
file(GLOB_RECURSE nolt_page_build_files CONFIGURE_DEPENDS "${NOLT_PAGE_BUILD_DIR}/*")
if(EXISTS "${NOLT_PAGE_BUILD_DIR}/index.html")
  set(NOLT_EMBEDDED_PAGE_DIR "${NOLT_PAGE_BUILD_DIR}")
  set(nolt_page_inputs ${nolt_page_build_files})
else()
  set(NOLT_EMBEDDED_PAGE_DIR "${CMAKE_SOURCE_DIR}/tools/fallback_page")
  file(GLOB_RECURSE nolt_page_inputs CONFIGURE_DEPENDS "${NOLT_EMBEDDED_PAGE_DIR}/*")
  message(STATUS "No page build in frontend/dist: embedding the stand-in page")
endif()

set(nolt_generated "${CMAKE_BINARY_DIR}/generated")
set(nolt_icon_png "${CMAKE_SOURCE_DIR}/icons/128x128.png")
# The stamps let the embedder leave unchanged sources alone (nothing recompiles)
# without running again at every build.
add_custom_command(
  OUTPUT "${nolt_generated}/page_table.stamp"
  BYPRODUCTS "${nolt_generated}/page_table.cpp"
  COMMAND nolt-embed-page page "${NOLT_EMBEDDED_PAGE_DIR}" "${nolt_generated}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${nolt_generated}/page_table.stamp"
  DEPENDS nolt-embed-page ${nolt_page_inputs}
  COMMENT "Embedding the page files of ${NOLT_EMBEDDED_PAGE_DIR}"
  VERBATIM)
add_custom_command(
  OUTPUT "${nolt_generated}/window_icon.stamp"
  BYPRODUCTS "${nolt_generated}/window_icon.cpp"
  COMMAND nolt-embed-page icon "${nolt_icon_png}" "${nolt_generated}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${nolt_generated}/window_icon.stamp"
  DEPENDS nolt-embed-page "${nolt_icon_png}"
  COMMENT "Embedding the window icon"
  VERBATIM)
add_custom_target(nolt_embedded_files
  DEPENDS "${nolt_generated}/page_table.stamp" "${nolt_generated}/window_icon.stamp")
target_sources(nolt_core PRIVATE "${nolt_generated}/page_table.cpp" "${nolt_generated}/window_icon.cpp")
add_dependencies(nolt_core nolt_embedded_files)

if(TARGET tests_shell)
  target_compile_definitions(tests_shell PRIVATE NOLT_EMBEDDED_PAGE_DIR="${NOLT_EMBEDDED_PAGE_DIR}"
    NOLT_ICON_DIR="${CMAKE_SOURCE_DIR}/icons")
endif()

if(NOLT_TEST_HOOKS)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME icons_match_drawing
      COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/make_icons.py" --check "${CMAKE_SOURCE_DIR}/icons")
    set_tests_properties(icons_match_drawing PROPERTIES LABELS tools TIMEOUT 120)

    # The real window: each scenario starts its own X server and window
    # manager, so they run side by side. Skipped (77) without Xvfb, openbox or
    # WebKitWebDriver.
    foreach(scenario IN ITEMS page_policy invoke navigation fullscreen storage_restart close_while_busy
                              context_failure no_display)
      add_test(NAME window_${scenario}
        COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tests/e2e/window/window_test.py"
                --program $<TARGET_FILE:nolt-client> --artifacts "${CMAKE_BINARY_DIR}/artifacts" ${scenario})
      set_tests_properties(window_${scenario} PROPERTIES LABELS window TIMEOUT 180 SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endif()
