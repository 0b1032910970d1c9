# The home panorama in the real window: the video plays from the embedded page table,
# and the still picture stands in where motion is off. Each scenario starts its own X
# server; skipped (77) without Xvfb, openbox or WebKitWebDriver, or when the program
# embeds the stand-in page because no page build was there.

if(NOLT_TEST_HOOKS AND TARGET nolt-client)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    foreach(scenario IN ITEMS video_plays still_without_motion still_with_reduced_motion)
      add_test(NAME panorama_${scenario}
        COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tests/e2e/panorama/panorama_test.py"
                --program $<TARGET_FILE:nolt-client> --media "${CMAKE_SOURCE_DIR}/frontend/src/home/media"
                --artifacts "${CMAKE_BINARY_DIR}/artifacts" ${scenario})
      set_tests_properties(panorama_${scenario} PROPERTIES LABELS window TIMEOUT 180 SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endif()
