# libFuzzer targets for the readers of outside input: JSON, command calls,
# HTTP heads, service answers, receipts, page paths, names the program
# reclaims, and the text helpers they share.
if(NOLT_FUZZ)
  nolt_fuzz_target(json_reader LIBS nolt_fuzz_core)
  nolt_fuzz_target(command_envelope LIBS nolt_fuzz_app)
  nolt_fuzz_target(download_name LIBS nolt_fuzz_app)
  nolt_fuzz_target(http_headers LIBS nolt_fuzz_core)
  nolt_fuzz_target(temp_names LIBS nolt_fuzz_java_runtime)
  nolt_fuzz_target(vanilla_plan LIBS nolt_fuzz_downloader)
  nolt_fuzz_target(asset_index LIBS nolt_fuzz_downloader)
  nolt_fuzz_target(temurin_release LIBS nolt_fuzz_java_runtime)
  nolt_fuzz_target(receipts LIBS nolt_fuzz_java_runtime nolt_fuzz_loader)
  nolt_fuzz_target(loader_documents LIBS nolt_fuzz_loader)
  nolt_fuzz_target(page_path LIBS nolt_fuzz_app)
  nolt_fuzz_target(java_version_output LIBS nolt_fuzz_java_runtime)
  nolt_fuzz_target(text_helpers LIBS nolt_fuzz_core)
  # The runtime extraction up to the receipt, with the install module it
  # reports to (nothing is downloaded, moved or started).
  nolt_fuzz_target(runtime_extraction LIBS nolt_fuzz_java_runtime)
endif()
