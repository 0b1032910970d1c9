# The tar reader of runtime packages and the link destinations it yields.
if(NOLT_FUZZ)
  nolt_fuzz_target(runtime_archive SOURCES
    "${CMAKE_SOURCE_DIR}/src/java_runtime/tar_runtime_archive.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/zip_runtime_archive.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/archive_links.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/file_system.cpp"
    LIBS PkgConfig::LIBARCHIVE PkgConfig::LIBZIP)
endif()
