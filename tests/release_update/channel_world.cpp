#include "release_update/channel_world.hpp"

#include <fstream>
#include <sstream>

namespace nolt::release_update::testing {

std::vector<std::filesystem::path> ChannelTest::staging_folders() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(staging_root(), ec)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

fakeworld::ChannelManifest ChannelTest::publish(const std::string& package,
                                                const std::function<void(fakeworld::ChannelManifest&)>& change) {
    auto manifest = channel_.manifest_for(package);
    if (change) change(manifest);
    return channel_.publish(manifest, package);
}

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_all(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace nolt::release_update::testing
