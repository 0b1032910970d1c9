// A fake world with the release channel, the core's settings pointed at it,
// and a staging root of its own; the settings come back afterwards.
#pragma once
#include "core/settings.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/release_channel_world.hpp"
#include "release_update/staging.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace nolt::release_update::testing {

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() : saved_(settings()), channel_(world_) {
        world_.use_for_transport();
        channel_.use_in_settings();
        forget_staged_update_for_tests();
    }
    ~ChannelTest() override {
        forget_staged_update_for_tests();
        replace_settings(saved_);
    }

    std::filesystem::path staging_root() const { return world_.folder() / "data" / kStagingRootName; }
    // Entries directly under the staging root, or none when it is absent.
    std::vector<std::filesystem::path> staging_folders() const;
    // A good release of `package` with the manifest adjusted by `change`.
    fakeworld::ChannelManifest publish(const std::string& package, const std::function<void(fakeworld::ChannelManifest&)>& change = {});

    Settings saved_;
    fakeworld::FakeWorld world_;
    fakeworld::ReleaseChannelWorld channel_;
};

}  // namespace nolt::release_update::testing
