// A fixture for the account operations that talk to the services: the fake
// world plays Microsoft, Xbox and the game services, an in-memory store plays
// the credential store, and the build's client id is the world's.
#pragma once
#include "account/account_state.hpp"
#include "account/fake_credential_store.hpp"
#include "core/settings.hpp"
#include "fakeworld/account_world.hpp"
#include "game_launch/game_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace nolt::account::testing {

class SignedInTest : public ::testing::Test {
protected:
    using World = fakeworld::AccountWorld;

    fakeworld::FakeWorld world;
    World accounts{world, World::kClientId};
    FakeCredentialStore store;
    Settings saved = settings();

    void SetUp() override {
        world.use_for_transport();
        auto s = settings();
        s.oauth_client_id = World::kClientId;
        replace_settings(s);
        reset_account_state_for_tests();
        game_launch::reset_game_state_for_tests();
        platform::use_credential_store_for_tests(&store);
    }
    void TearDown() override {
        platform::use_credential_store_for_tests(nullptr);
        replace_settings(saved);
        reset_account_state_for_tests();
        game_launch::reset_game_state_for_tests();
    }

    // A session of the world's player whose tokens the world accepts;
    // renewable unless `renewable` is false.
    AccountSession world_session(std::chrono::steady_clock::duration left = std::chrono::hours(1), bool renewable = true) {
        AccountSession s;
        s.access = accounts.issue_game_token();
        s.name = World::kProfileName;
        s.uuid = World::kProfileId;
        s.xuid = World::kXuid;
        s.client = World::kClientId;
        if (renewable) s.refresh = accounts.issue_refresh_token();
        s.expiry = std::chrono::steady_clock::now() + left;
        return s;
    }

    static void hold(AccountSession session) { **account_session().lock("") = std::move(session); }
    static std::optional<AccountSession> held() { return **account_session().lock(""); }
    static std::string vault_word() { return **vault_state().lock(""); }
    static AccountStatus status() {
        auto s = account_status_snapshot();
        EXPECT_TRUE(s) << s.error();
        return s.value_or(AccountStatus{});
    }
    std::size_t token_requests() const { return world.count_requests(settings().microsoft_login_host, "/consumers/oauth2/v2.0/token"); }
    std::size_t profile_requests() const { return world.count_requests(settings().minecraft_services_host, "/minecraft/profile"); }
    std::optional<nlohmann::json> stored_record() const {
        const auto text = store.stored();
        if (!text) return std::nullopt;
        return nlohmann::json::parse(*text, nullptr, false);
    }
};

}  // namespace nolt::account::testing
