#include "app/command_table.hpp"

#include "answers.hpp"
#include "app/permissions.hpp"
#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <unistd.h>

namespace nolt::app {
namespace {

using nlohmann::json;

const CommandSpec& spec_of(std::string_view name) {
    for (const auto& spec : command_table()) {
        if (spec.name == name) return spec;
    }
    throw std::logic_error("no command " + std::string(name));
}

Result<Args> decode(std::string_view name, const char* args) {
    const auto& spec = spec_of(name);
    return decode_arguments(spec.name, spec.args, json::parse(args));
}

bool is_argument_error_for(const Result<Args>& decoded, std::string_view key, std::string_view command) {
    const std::string prefix = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
    return !decoded && decoded.error().rfind(prefix, 0) == 0;
}

TEST(CommandTable, SixtyFiveCommandsOfTwoKinds) {
    const auto table = command_table();
    ASSERT_EQ(table.size(), 65u);
    std::set<std::string_view> names;
    int synchronous = 0;
    const std::regex form("nolt_[a-z]+(_[a-z]+)*");
    for (const auto& spec : table) {
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        EXPECT_TRUE(std::regex_match(std::string(spec.name), form)) << spec.name;
        if (spec.kind == CommandKind::synchronous) {
            ++synchronous;
            EXPECT_TRUE(spec.sync != nullptr && spec.task == nullptr && spec.failure_text.empty()) << spec.name;
        } else {
            EXPECT_TRUE(spec.task != nullptr && spec.sync == nullptr) << spec.name;
        }
    }
    EXPECT_EQ(synchronous, 29);
}

TEST(CommandTable, AsynchronousFailureTexts) {
    const std::map<std::string_view, std::string_view> own = {
        {"nolt_security_test", "Test zabezpieczeń został przerwany."},
        {"nolt_update_check", "Kontrola aktualizacji została przerwana."},
        {"nolt_update_stage", "Pobieranie aktualizacji zostało przerwane."},
        {"nolt_update_self_test", "Test podpisu został przerwany."},
        {"nolt_inspect_mod_metadata", "Kontrola modów przerwana."},
        {"nolt_account_sign_in", "Logowanie przerwane."},
        {"nolt_game_launch", "Uruchamianie przerwane."},
        {"nolt_account_remember", "Operacja konta przerwana."},
        {"nolt_account_renew", "Operacja konta przerwana."},
        {"nolt_account_restore", "Operacja konta przerwana."},
        {"nolt_account_forget", "Operacja konta przerwana."},
        {"nolt_account_skin", "Operacja konta przerwana."},
        {"nolt_account_set_skin", "Operacja konta przerwana."},
        {"nolt_update_verify_staged", "Kontrola aktualizacji została przerwana."},
        {"nolt_update_install", "Instalacja aktualizacji została przerwana."},
        {"nolt_sync_instance", "Synchronizacja instancji przerwana."},
    };
    for (const auto& spec : command_table()) {
        const auto it = own.find(spec.name);
        EXPECT_EQ(spec.failure_text, it == own.end() ? std::string_view() : it->second) << spec.name;
    }
}

TEST(CommandTable, RegistrationOrderIsTheCapabilitysGrantOrder) {
    const auto refs = permission_tables().capability.permissions;
    const auto table = command_table();
    ASSERT_EQ(refs.size(), table.size() + 1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::string expected = "allow-" + std::string(table[i].name);
        std::replace(expected.begin(), expected.end(), '_', '-');
        EXPECT_EQ(refs[i + 1], expected);
    }
}

TEST(CommandTable, DecodingEdgeCases) {
    EXPECT_TRUE(decode("nolt_queue_cancel", R"({"id":7})"));
    for (const char* bad : {R"({"id":-1})", R"({"id":4294967296})", R"({"id":1.5})", R"({"id":"7"})", "{}"}) {
        EXPECT_TRUE(is_argument_error_for(decode("nolt_queue_cancel", bad), "id", "nolt_queue_cancel")) << bad;
    }
    EXPECT_TRUE(is_argument_error_for(decode("nolt_set_mod_enabled", R"({"id":1,"name":"a.jar","enabled":"x"})"), "id",
                                      "nolt_set_mod_enabled"));
    for (const char* given : {"{}", R"({"major":null})", R"({"major":""})"}) {
        EXPECT_TRUE(decode("nolt_java_status", given)) << given;
    }
    EXPECT_TRUE(decode("nolt_account_sign_in", "{}"));
    EXPECT_TRUE(is_argument_error_for(decode("nolt_account_sign_in", R"({"renew":"yes"})"), "renew", "nolt_account_sign_in"));
    EXPECT_TRUE(is_argument_error_for(
        decode("nolt_pack_install",
               R"({"projectId":"p","versionId":"v","archiveSha":"s","id":"i","name":"n","ram":256})"),
        "ram", "nolt_pack_install"));
    EXPECT_TRUE(decode("nolt_sync_instance",
                       R"({"profile":{"id":"i","name":"n","version":"1.21","loader":"Vanilla","ram":4,"extra":1}})"));
    EXPECT_TRUE(is_argument_error_for(decode("nolt_sync_instance", R"({"profile":{"id":"i","name":"n","version":"1.21","loader":"Vanilla"}})"),
                                      "profile", "nolt_sync_instance"));
    EXPECT_TRUE(is_argument_error_for(
        decode("nolt_modrinth_install_plan",
               R"({"instance":"i","projectId":"p","versionId":"v","approved":["a",2],"ackConflicts":true})"),
        "approved", "nolt_modrinth_install_plan"));
}

class StatusReads : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("nolt-app-status-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        Settings s = settings();
        s.local_data_dir = folder_.string();
        replace_settings(s);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

// The page polls these; each answers at once, with or without extra keys.
TEST_P(StatusReads, AnswerAtOnceWithARecord) {
    for (const char* args : {"{}", R"({"unused":[1,2]})"}) {
        testing::Answers answers;
        Call call{GetParam(), json::parse(args), "main", "", nullptr, Reply(answers.sink(0))};
        ASSERT_TRUE(dispatch_command(call));
        ASSERT_EQ(answers.total(), 1u) << "answered before the dispatcher returned";
        const auto answer = answers.single(0);
        ASSERT_TRUE(answer.value) << answer.value.error();
        EXPECT_TRUE(answer.value->is_object() || answer.value->is_array()) << answer.value->dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Polled, StatusReads,
                         ::testing::Values("nolt_install_status", "nolt_java_status", "nolt_fabric_status",
                                           "nolt_queue_status", "nolt_game_status", "nolt_account_status",
                                           "nolt_pack_progress", "nolt_discord_status", "nolt_update_configuration",
                                           "nolt_auth_readiness"));

}  // namespace
}  // namespace nolt::app
