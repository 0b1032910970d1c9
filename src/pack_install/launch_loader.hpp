// The loader check of a launch: the shared Fabric or Quilt installation of the
// instance's game version must be complete and unchanged, an instance made
// from a modpack must still run the pack's loader version, and the answer is
// the loader's library files for the classpath. Writes and repairs nothing.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace nolt::pack_install {

// The full paths of the loader's library files in launch-profile order; the
// empty list at once for any loader but "Fabric" and "Quilt".
Result<std::vector<std::filesystem::path>> prepare_pack_loader(const std::string& game_version, const std::string& loader,
                                                               const std::filesystem::path& game_root,
                                                               const std::filesystem::path& instance_folder);

}  // namespace nolt::pack_install
