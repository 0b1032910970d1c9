// Test support: a complete loader installation
// written straight onto it (profile, jars and receipt), as an install run
// would leave it.
#pragma once
#include "fakeworld/loader_services.hpp"
#include "loader/loader_spec.hpp"
#include "loader/receipt.hpp"
#include "support/temp_folder.hpp"

#include <filesystem>
#include <string>

namespace nolt::loader::testing {

const LoaderSpec& spec_of(fakeworld::LoaderService service);

// The receipt an install of `release` writes.
Receipt receipt_of(const fakeworld::FakeLoaderRelease& release);

// Writes the whole installation of `release` under `root`.
void write_installation(const std::filesystem::path& root, const fakeworld::FakeLoaderRelease& release);

// Relative paths of the installation's files.
std::string loader_folder(const fakeworld::FakeLoaderRelease& release);
std::string jar_rel(const fakeworld::FakeLoaderRelease& release, std::size_t index);

}  // namespace nolt::loader::testing
