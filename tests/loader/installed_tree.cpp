/*
 * Turns a fake release held in memory into relative paths, a receipt and files on disk. The writer
 * uses the same path helpers that tests can call, so both agree on where a jar lies. The receipt
 * hashes the same profile text and jar bytes that the writer stores.
 */
#include "installed_tree.hpp"

#include "core/digest.hpp"
#include "loader/verification.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace nolt::loader::testing {

using fakeworld::LoaderServices;

const LoaderSpec& spec_of(fakeworld::LoaderService service) {
    // Every service other than fabric gets the Quilt spec.
    return service == fakeworld::LoaderService::fabric ? fabric_spec() : quilt_spec();
}

std::string loader_folder(const fakeworld::FakeLoaderRelease& release) {
    return loader_folder_rel_path(spec_of(release.service), release.game, release.loader);
}

// `index` is not checked here and must be below `release.jars.size()`.
std::string jar_rel(const fakeworld::FakeLoaderRelease& release, std::size_t index) {
    return loader_folder(release) + "/libraries/" + LoaderServices::maven_path(release.jars[index].coordinate);
}

Receipt receipt_of(const fakeworld::FakeLoaderRelease& release) {
    Receipt receipt{release.game, release.loader, sha256_hex(LoaderServices::profile_of(release)), {}};
    for (const auto& jar : release.jars) {
        // Artifact paths start below the `libraries` folder, while `jar_rel` also puts the loader
        // folder in front.
        receipt.artifacts.push_back(
            {LoaderServices::maven_path(jar.coordinate), sha256_hex(jar.bytes), jar.bytes.size()});
    }
    return receipt;
}

void write_installation(const std::filesystem::path& root, const fakeworld::FakeLoaderRelease& release) {
    const LoaderSpec& spec = spec_of(release.service);
    nolt::testing::write_file(root / loader_folder(release) / "profile.json", LoaderServices::profile_of(release));
    for (std::size_t i = 0; i < release.jars.size(); ++i) nolt::testing::write_file(root / jar_rel(release, i), release.jars[i].bytes);
    // The receipt path depends on the spec and game, not on the loader version, so two loader
    // versions of one game share it.
    nolt::testing::write_file(root / receipt_rel_path(spec, release.game), write_loader_receipt(receipt_of(release)));
}

}  // namespace nolt::loader::testing
