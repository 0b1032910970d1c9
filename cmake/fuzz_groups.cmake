# The sources the fuzz targets read through, one group per area (see
# nolt_fuzz_group in cmake/fuzz.cmake), each linking the groups and libraries
# its own sources call. A target names the groups of what it exercises.
if(NOLT_FUZZ)
  nolt_fuzz_group(platform SOURCES
    platform/linux/data_folder.cpp
    platform/linux/file_system.cpp
    platform/linux/process.cpp
    platform/linux/system_info.cpp
    platform/linux/target_system.cpp)

  # The text, JSON, address, digest, HTTP, file and archive helpers, and the
  # settings, which read the build's settings.
  nolt_fuzz_group(core SOURCES
    core/app_paths.cpp
    core/atomic_write.cpp
    core/base64.cpp
    core/digest.cpp
    core/ed25519.cpp
    core/game_version.cpp
    core/http.cpp
    core/http_headers.cpp
    core/json.cpp
    core/plain_files.cpp
    core/safe_path.cpp
    core/settings.cpp
    core/temp_sibling.cpp
    core/text.cpp
    core/url.cpp
    core/zip_reader.cpp
    LIBS nolt_fuzz_platform nlohmann_json::nlohmann_json CURL::libcurl OpenSSL::Crypto PkgConfig::LIBZIP)
  target_compile_definitions(nolt_fuzz_core PUBLIC $<TARGET_PROPERTY:nolt_core,INTERFACE_COMPILE_DEFINITIONS>)

  nolt_fuzz_group(instance_store SOURCES instance_store/profile.cpp LIBS nolt_fuzz_core)

  nolt_fuzz_group(modrinth SOURCES
    modrinth/api.cpp
    modrinth/search_hits.cpp
    LIBS nolt_fuzz_instance_store)

  nolt_fuzz_group(pack_install SOURCES
    pack_install/pack_answers.cpp
    pack_install/pack_archive.cpp
    pack_install/pack_progress.cpp
    LIBS nolt_fuzz_modrinth)

  nolt_fuzz_group(downloader SOURCES
    downloader/asset_index.cpp
    downloader/install_status.cpp
    downloader/metadata.cpp
    downloader/plan.cpp
    LIBS nolt_fuzz_core)

  nolt_fuzz_group(game_launch SOURCES game_launch/command_line.cpp LIBS nolt_fuzz_downloader)

  nolt_fuzz_group(java_runtime SOURCES
    java_runtime/archive_links.cpp
    java_runtime/java_folders.cpp
    java_runtime/java_leftovers.cpp
    java_runtime/java_status.cpp
    java_runtime/java_version_test.cpp
    java_runtime/receipt.cpp
    java_runtime/runtime_check.cpp
    java_runtime/runtime_extract.cpp
    java_runtime/tar_runtime_archive.cpp
    java_runtime/temurin_install.cpp
    java_runtime/temurin_release.cpp
    java_runtime/text_lines.cpp
    java_runtime/zip_runtime_archive.cpp
    LIBS nolt_fuzz_core PkgConfig::LIBARCHIVE PkgConfig::LIBZIP)

  nolt_fuzz_group(loader SOURCES
    loader/loader_spec.cpp
    loader/profile_rules.cpp
    loader/receipt.cpp
    loader/service_answers.cpp
    loader/sha256.cpp
    LIBS nolt_fuzz_core)

  nolt_fuzz_group(app SOURCES
    app/arguments.cpp
    app/command_envelope.cpp
    app/csp.cpp
    app/download_name.cpp
    app/navigation_guard.cpp
    app/page_files.cpp
    LIBS nolt_fuzz_instance_store PkgConfig::BROTLI)

  nolt_fuzz_group(account SOURCES
    account/redirect_listener.cpp
    account/service_answers.cpp
    account/skin_rules.cpp
    account/stored_record.cpp
    LIBS nolt_fuzz_core)

  nolt_fuzz_group(discord_presence SOURCES discord_presence/ipc_frame.cpp LIBS nlohmann_json::nlohmann_json)
  nolt_fuzz_group(mod_inspect SOURCES mod_inspect/jar_metadata.cpp LIBS nolt_fuzz_core)
  nolt_fuzz_group(release_update SOURCES release_update/envelope.cpp LIBS nolt_fuzz_core)

  nolt_fuzz_group(world_backup SOURCES
    world_backup/manifest.cpp
    world_backup/path_rules.cpp
    LIBS nolt_fuzz_core)
endif()
