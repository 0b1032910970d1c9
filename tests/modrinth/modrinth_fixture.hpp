// A fake Modrinth API and CDN, a game root and prepared instances for the
// Modrinth tests.
#pragma once
#include "fakeworld/fake_world.hpp"
#include "fakeworld/modrinth_world.hpp"
#include "instance_store/profile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace nolt::modrinth::testing {

class ModrinthFixture : public ::testing::Test {
protected:
    ModrinthFixture();

    // Prepares an instance folder (with instance.json) under the game root.
    void make_instance(const std::string& id, const std::string& version, const std::string& loader);
    std::filesystem::path mods_folder(const std::string& instance) const;
    // Writes the receipt of a project in an instance.
    void write_receipt(const std::string& instance, const std::string& project, const std::string& text) const;

    fakeworld::FakeWorld world_;
    fakeworld::ModrinthWorld modrinth_{world_};
    std::filesystem::path game_root_;
};

// The project id and version id of test mod `c`: seven times `c`, then "1"
// or "V".
std::string id(char c);
std::string version_of(char c);

// 128 hex digits.
std::string some_sha512();

}  // namespace nolt::modrinth::testing
