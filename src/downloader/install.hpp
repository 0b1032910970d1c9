// The vanilla install thread: manifest, verified version document and asset
// index, the plan, the stored metadata, then eight workers. The outcome goes
// into the vanilla install status.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace nolt::downloader {

// Body of the thread "nolt-download". The starter has taken the vanilla
// running flag, cleared the cancel flag and written the "preparing" status;
// this clears the running flag as its last step.
void run_vanilla_install(const std::filesystem::path& game_root, const std::string& version);

}  // namespace nolt::downloader
