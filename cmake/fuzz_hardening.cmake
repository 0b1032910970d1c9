# libFuzzer targets for the readers of outside input: JSON, command calls,
# HTTP heads, service answers, receipts, page paths, names the program
# reclaims, and the text helpers they share.
if(NOLT_FUZZ)
  set(nolt_fuzz_json "${CMAKE_SOURCE_DIR}/src/core/json.cpp")
  set(nolt_fuzz_text "${CMAKE_SOURCE_DIR}/src/core/text.cpp")
  set(nolt_fuzz_system "${CMAKE_SOURCE_DIR}/src/platform/linux/system_info.cpp")
  # The Java receipt reader with the file helpers under it.
  set(nolt_fuzz_java_receipt
    "${CMAKE_SOURCE_DIR}/src/java_runtime/receipt.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/java_folders.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/temurin_release.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/plain_files.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/atomic_write.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/temp_sibling.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/app_paths.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/file_system.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/data_folder.cpp")

  nolt_fuzz_target(json_reader SOURCES ${nolt_fuzz_json})
  nolt_fuzz_target(command_envelope SOURCES
    "${CMAKE_SOURCE_DIR}/src/app/command_envelope.cpp"
    "${CMAKE_SOURCE_DIR}/src/app/arguments.cpp"
    "${CMAKE_SOURCE_DIR}/src/instance_store/profile.cpp"
    ${nolt_fuzz_json})
  nolt_fuzz_target(download_name SOURCES "${CMAKE_SOURCE_DIR}/src/app/download_name.cpp")
  nolt_fuzz_target(http_headers SOURCES "${CMAKE_SOURCE_DIR}/src/core/http_headers.cpp" ${nolt_fuzz_text})
  nolt_fuzz_target(temp_names SOURCES
    "${CMAKE_SOURCE_DIR}/src/java_runtime/java_leftovers.cpp"
    ${nolt_fuzz_java_receipt} ${nolt_fuzz_json} ${nolt_fuzz_text} ${nolt_fuzz_system}
    LIBS OpenSSL::Crypto)
  # The plan's field readers live beside the metadata fetch, so the HTTP
  # client links in too (nothing is fetched).
  nolt_fuzz_target(vanilla_plan SOURCES
    "${CMAKE_SOURCE_DIR}/src/downloader/plan.cpp"
    "${CMAKE_SOURCE_DIR}/src/downloader/metadata.cpp"
    "${CMAKE_SOURCE_DIR}/src/downloader/install_status.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/http.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/http_headers.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/game_version.cpp"
    ${nolt_fuzz_json} ${nolt_fuzz_text}
    LIBS CURL::libcurl OpenSSL::Crypto)
  nolt_fuzz_target(temurin_release SOURCES
    "${CMAKE_SOURCE_DIR}/src/java_runtime/temurin_release.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
    ${nolt_fuzz_json} ${nolt_fuzz_text}
    LIBS OpenSSL::Crypto)
  nolt_fuzz_target(receipts SOURCES
    "${CMAKE_SOURCE_DIR}/src/loader/receipt.cpp"
    ${nolt_fuzz_java_receipt} ${nolt_fuzz_json} ${nolt_fuzz_text} ${nolt_fuzz_system}
    LIBS OpenSSL::Crypto)
  nolt_fuzz_target(loader_documents SOURCES
    "${CMAKE_SOURCE_DIR}/src/core/digest.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/game_version.cpp"
    "${CMAKE_SOURCE_DIR}/src/loader/service_answers.cpp"
    "${CMAKE_SOURCE_DIR}/src/loader/profile_rules.cpp"
    "${CMAKE_SOURCE_DIR}/src/loader/loader_spec.cpp"
    "${CMAKE_SOURCE_DIR}/src/loader/sha256.cpp"
    ${nolt_fuzz_json} ${nolt_fuzz_text}
    LIBS OpenSSL::Crypto)
  nolt_fuzz_target(page_path SOURCES
    "${CMAKE_SOURCE_DIR}/src/app/page_files.cpp"
    "${CMAKE_SOURCE_DIR}/src/app/csp.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/url.cpp"
    ${nolt_fuzz_text}
    LIBS PkgConfig::BROTLI)
  nolt_fuzz_target(java_version_output SOURCES
    "${CMAKE_SOURCE_DIR}/src/java_runtime/java_version_test.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/text_lines.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/process.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/file_system.cpp"
    ${nolt_fuzz_text})
  nolt_fuzz_target(text_helpers SOURCES ${nolt_fuzz_text})
  # The runtime extraction up to the receipt, with the install module it
  # reports to (nothing is downloaded, moved or started).
  nolt_fuzz_target(runtime_extraction SOURCES
    "${CMAKE_SOURCE_DIR}/src/java_runtime/runtime_extract.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/tar_runtime_archive.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/zip_runtime_archive.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/archive_links.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/java_status.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/runtime_check.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/java_version_test.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/text_lines.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/temurin_install.cpp"
    "${CMAKE_SOURCE_DIR}/src/java_runtime/java_leftovers.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/process.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/target_system.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/safe_path.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/http.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/http_headers.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/url.cpp"
    ${nolt_fuzz_java_receipt} ${nolt_fuzz_json} ${nolt_fuzz_text} ${nolt_fuzz_system}
    LIBS PkgConfig::LIBARCHIVE PkgConfig::LIBZIP CURL::libcurl OpenSSL::Crypto)

  # Readers that look up the settings' hosts get the build's settings too.
  foreach(name IN ITEMS vanilla_plan loader_documents page_path temp_names receipts runtime_extraction)
    target_sources(fuzz_${name} PRIVATE "${CMAKE_SOURCE_DIR}/src/core/settings.cpp")
    target_compile_definitions(fuzz_${name} PRIVATE $<TARGET_PROPERTY:nolt_core,INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
endif()
