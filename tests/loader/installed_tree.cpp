#include "installed_tree.hpp"

#include "core/digest.hpp"
#include "loader/verification.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace nolt::loader::testing {

using fakeworld::LoaderServices;

ScratchRoot::ScratchRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nolt-loader-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = std::filesystem::path(pattern) / "minecraft";
}

ScratchRoot::~ScratchRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_.parent_path(), ec);
}

const LoaderSpec& spec_of(fakeworld::LoaderService service) {
    return service == fakeworld::LoaderService::fabric ? fabric_spec() : quilt_spec();
}

std::string loader_folder(const fakeworld::FakeLoaderRelease& release) {
    return loader_folder_rel_path(spec_of(release.service), release.game, release.loader);
}

std::string jar_rel(const fakeworld::FakeLoaderRelease& release, std::size_t index) {
    return loader_folder(release) + "/libraries/" + LoaderServices::maven_path(release.jars[index].coordinate);
}

Receipt receipt_of(const fakeworld::FakeLoaderRelease& release) {
    Receipt receipt{release.game, release.loader, sha256_hex(LoaderServices::profile_of(release)), {}};
    for (const auto& jar : release.jars) {
        receipt.artifacts.push_back(
            {LoaderServices::maven_path(jar.coordinate), sha256_hex(jar.bytes), jar.bytes.size()});
    }
    return receipt;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_installation(const std::filesystem::path& root, const fakeworld::FakeLoaderRelease& release) {
    const LoaderSpec& spec = spec_of(release.service);
    write_file(root / loader_folder(release) / "profile.json", LoaderServices::profile_of(release));
    for (std::size_t i = 0; i < release.jars.size(); ++i) write_file(root / jar_rel(release, i), release.jars[i].bytes);
    write_file(root / receipt_rel_path(spec, release.game), write_loader_receipt(receipt_of(release)));
}

}  // namespace nolt::loader::testing
