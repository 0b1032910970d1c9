/*
 * Sets up the shared ground of the Modrinth tests: a game root inside the fake world's folder,
 * instances stored through the real instance store, and hand-written receipts.
 */
#include "modrinth/modrinth_fixture.hpp"

#include "instance_store/store.hpp"

#include <fstream>

namespace nolt::modrinth::testing {

// The header declares world_ before game_root_, so the folder exists as a value when the path is
// built from it.
ModrinthFixture::ModrinthFixture() : game_root_(world_.folder() / "minecraft") { world_.use_for_transport(); }

// A failed ASSERT only leaves this function. When called from a fixture constructor, GoogleTest
// then skips the test body.
void ModrinthFixture::make_instance(const std::string& id, const std::string& version, const std::string& loader) {
    const auto stored = instance_store::store_instance(game_root_, {id, "Instance " + id, version, loader, 4});
    ASSERT_TRUE(stored) << stored.error();
}

std::filesystem::path ModrinthFixture::mods_folder(const std::string& instance) const {
    return game_root_ / "instances" / instance / "mods";
}

// Takes raw text, so tests can also write malformed receipts. An existing one is overwritten.
void ModrinthFixture::write_receipt(const std::string& instance, const std::string& project,
                                    const std::string& text) const {
    const auto folder = game_root_ / "instances" / instance / "modrinth";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (project + ".json"), std::ios::binary) << text;
}

std::string id(char c) { return std::string(7, c) + "1"; }
std::string version_of(char c) { return std::string(7, c) + "V"; }

std::string some_sha512() { return std::string(64, 'a') + std::string(64, '0'); }

}  // namespace nolt::modrinth::testing
