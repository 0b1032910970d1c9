// Test support: a scratch game root and a complete loader installation
// written straight onto it (profile, jars and receipt), as an install run
// would leave it.
#pragma once
#include "fakeworld/loader_services.hpp"
#include "loader/loader_spec.hpp"
#include "loader/receipt.hpp"

#include <filesystem>
#include <string>

namespace nolt::loader::testing {

class ScratchRoot {
public:
    ScratchRoot();
    ~ScratchRoot();
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const LoaderSpec& spec_of(fakeworld::LoaderService service);

// The receipt an install of `release` writes.
Receipt receipt_of(const fakeworld::FakeLoaderRelease& release);

// Writes the whole installation of `release` under `root`.
void write_installation(const std::filesystem::path& root, const fakeworld::FakeLoaderRelease& release);

// Relative paths of the installation's files.
std::string loader_folder(const fakeworld::FakeLoaderRelease& release);
std::string jar_rel(const fakeworld::FakeLoaderRelease& release, std::size_t index);

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

}  // namespace nolt::loader::testing
