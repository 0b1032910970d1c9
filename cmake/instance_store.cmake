# The instance-store tests share the core tests' scratch folder.
if(TARGET tests_instance_store)
  target_sources(tests_instance_store PRIVATE "${CMAKE_SOURCE_DIR}/tests/core/temp_folder.cpp")
  target_include_directories(tests_instance_store PRIVATE "${CMAKE_SOURCE_DIR}/tests/core")
endif()
