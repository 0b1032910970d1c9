// The account's end-to-end fixture: nolt-harness runs the real core, the
// stand-in browser plays the user's browser, the fake world plays Microsoft,
// Xbox Live, XSTS and the game services, and the remembered session goes to
// the real keyring of the D-Bus session that scripts/test starts, under a
// service name of this test's own.
#pragma once
#include "core/random_token.hpp"
#include "e2e/harness_driver.hpp"
#include "fakeworld/account_world.hpp"
#include "platform/credential_store.hpp"
#include "support/keyring_session.hpp"
#include "support/wait_until.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nolt::e2e {

using fakeworld::AccountStep;
using fakeworld::AccountWorld;
using fakeworld::Fault;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kVaultUser = "minecraft";

using ::nolt::testing::keyring_available;

inline std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AccountE2E : public ::testing::Test {
protected:
    fakeworld::FakeWorld world;
    AccountWorld accounts{world, AccountWorld::kClientId};
    fs::path data_dir = world.folder() / "data";
    fs::path browser_log = world.folder() / "browser.log";
    fs::path harness_stderr = world.folder() / "harness.stderr";

    // The keyring entry of this test: the program's user name under a
    // service name no other test shares.
    std::string vault_service = "dev.nolt.client.session.test-" + random_token_b64();

    void SetUp() override { fs::create_directories(data_dir); }
    void TearDown() override {
        if (keyring_available()) remove_stored_entry();
    }

    platform::CredentialRead stored_entry() const {
        auto entry = platform::system_credential_store().open(vault_service, kVaultUser);
        if (!entry) return {};
        return entry->read();
    }
    bool put_stored_entry(const std::string& secret) const {
        auto entry = platform::system_credential_store().open(vault_service, kVaultUser);
        return entry && entry->write(secret);
    }
    void remove_stored_entry() const {
        if (auto entry = platform::system_credential_store().open(vault_service, kVaultUser)) entry->remove();
    }

    // A harness whose sign-in opens the stand-in browser with `browser_args`.
    std::unique_ptr<HarnessDriver> start_harness(const std::string& browser_args = "", const std::string& extra_settings = "",
                                                 std::vector<std::string> connect_to = {}) {
        // The browser always reaches every fake host; the core may find some closed.
        const auto browser_settings = world.write_settings_file();
        const auto settings_file = world.folder() / "harness-settings.json";
        const auto script = world.folder() / "browser.sh";
        std::ofstream(script) << "#!/bin/sh\nexec '" << NOLT_TEST_BROWSER_PATH << "' --settings '" << browser_settings.string() << "' --log '"
                              << browser_log.string() << "' " << browser_args << " \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
        connect_to.push_back(world.connect_to().front());
        json settings = {{"caFile", world.ca_file().string()},
                         {"connectTo", connect_to},
                         {"oauth_client_id", AccountWorld::kClientId},
                         {"browserProgram", script.string()},
                         {"vaultService", vault_service}};
        if (!extra_settings.empty()) settings.update(json::parse(extra_settings));
        std::ofstream(settings_file) << settings.dump();
        HarnessDriver::Options options;
        options.settings_file = settings_file;
        options.data_dir = data_dir;
        return std::make_unique<HarnessDriver>(options, harness_stderr);
    }

    // Lines of the browser's log that start with `kind`.
    std::vector<std::string> log_lines(const std::string& kind) const {
        std::vector<std::string> lines;
        std::istringstream in(read_text(browser_log));
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(kind + " ")) lines.push_back(line.substr(kind.size() + 1));
        }
        return lines;
    }

    // Waits for the browser to log a `kind` line; "authorize" means the
    // sign-in has opened it and waits for the callback.
    bool wait_for_browser(const std::string& kind = "authorize") const {
        return nolt::testing::wait_until([&] { return !log_lines(kind).empty(); }, std::chrono::seconds(30));
    }
};

}  // namespace nolt::e2e
