/*
 * Helpers for the channel tests that list what is staged on disk and publish a release whose
 * manifest a test may alter first.
 */
#include "release_update/channel_world.hpp"

#include <algorithm>

namespace nolt::release_update::testing {

std::vector<std::filesystem::path> ChannelTest::staging_folders() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With an error code, a root that cannot be opened gives an empty range, so an absent folder
    // yields an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(staging_root(), ec)) out.push_back(entry.path());
    // Directory order is unspecified; sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
}

fakeworld::ChannelManifest ChannelTest::publish(const std::string& package,
                                                const std::function<void(fakeworld::ChannelManifest&)>& change) {
    auto manifest = channel_.manifest_for(package);
    // Calling an empty std::function throws, and the default argument is empty.
    if (change) change(manifest);
    return channel_.publish(manifest, package);
}

}  // namespace nolt::release_update::testing
