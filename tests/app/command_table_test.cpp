/*
 * Holds the command table to a written-out copy of itself: names, kinds, arguments, failure texts
 * and the order shared with the capability's permissions. Helpers look up a command by name and
 * decode JSON text with that command's own argument table, so the edge cases run against the real
 * entries. The last suite goes further and dispatches the polled status commands, with an Answers
 * object collecting the replies and the settings pointed at a temporary folder. Adding, removing
 * or moving a command means changing the expected rows and counts here as well.
 */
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

// Searches the table from the start and returns a reference into it, so the entries must outlive
// the call. An unknown name throws, which makes a misspelt command fail its test instead of
// passing as a refusal.
const CommandSpec& spec_of(std::string_view name) {
    for (const auto& spec : command_table()) {
        if (spec.name == name) return spec;
    }
    throw std::logic_error("no command " + std::string(name));
}

// Takes the argument table from the command's own entry, so a changed type there changes the
// outcome here. The text must be valid JSON, since json::parse throws otherwise.
Result<Args> decode(std::string_view name, const char* args) {
    const auto& spec = spec_of(name);
    return decode_arguments(spec.name, spec.args, json::parse(args));
}

// True only for a refusal that blames this key of this command; the reason after the colon is not
// compared. The test of decoded comes first because error() may be read only on a refusal.
bool is_argument_error_for(const Result<Args>& decoded, std::string_view key, std::string_view command) {
    const std::string prefix = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
    return !decoded && decoded.error().rfind(prefix, 0) == 0;
}

// With 65 commands and 29 of them synchronous, 36 are left for the asynchronous kind.
TEST(CommandTable, SixtyFiveCommandsOfTwoKinds) {
    const auto table = command_table();
    ASSERT_EQ(table.size(), 65u);
    std::set<std::string_view> names;
    int synchronous = 0;
    // Lower-case words joined by single underscores after "nolt_". regex_match needs the whole
    // name to fit, so a digit, a capital or a trailing underscore fails.
    const std::regex form("nolt_[a-z]+(_[a-z]+)*");
    for (const auto& spec : table) {
        // insert reports false in second when the name is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        EXPECT_TRUE(std::regex_match(std::string(spec.name), form)) << spec.name;
        // The kind decides which handler is set: sync for one, task for the other, never both.
        // Only an asynchronous command may have a failure text, and it may also be empty.
        if (spec.kind == CommandKind::synchronous) {
            ++synchronous;
            EXPECT_TRUE(spec.sync != nullptr && spec.task == nullptr && spec.failure_text.empty()) << spec.name;
        } else {
            EXPECT_TRUE(spec.task != nullptr && spec.sync == nullptr) << spec.name;
        }
    }
    EXPECT_EQ(synchronous, 29);
}

// Gives the word used in the expected rows below. There is no default case, so a compiler can warn
// when a new ArgType is not handled.
const char* type_word(ArgType type) {
    switch (type) {
        case ArgType::string: return "string";
        case ArgType::boolean: return "boolean";
        case ArgType::u32: return "u32";
        case ArgType::u64: return "u64";
        case ArgType::u8: return "u8";
        case ArgType::string_list: return "string_list";
        case ArgType::optional_string: return "optional_string";
        case ArgType::optional_boolean: return "optional_boolean";
        case ArgType::profile: return "profile";
    }
    // Reached only by a value outside the cases above; the "?" then matches no expected row.
    return "?";
}

// Every command in registration order with its kind and its arguments, "key type" each.
TEST(CommandTable, EveryCommandHasItsKindAndArguments) {
    // The arguments are kept as one text, so a difference in key, type or order shows up in a
    // single comparison.
    struct Row {
        std::string_view name;
        CommandKind kind;
        std::string_view args;
    };
    // The rows are compared by position, so their order matters as much as their content. A
    // command without arguments has an empty text.
    const Row expected[] = {
        {"nolt_install_status", CommandKind::synchronous, ""},
        {"nolt_start_install", CommandKind::synchronous, "version string"},
        {"nolt_cancel_install", CommandKind::synchronous, ""},
        {"nolt_java_status", CommandKind::synchronous, "major optional_string"},
        {"nolt_java_start", CommandKind::synchronous, "download boolean"},
        {"nolt_java_cancel", CommandKind::synchronous, ""},
        {"nolt_preflight", CommandKind::asynchronous, "version string"},
        {"nolt_prepare_instance", CommandKind::synchronous, "profile profile"},
        {"nolt_instance_info", CommandKind::synchronous, "id string"},
        {"nolt_set_mod_enabled", CommandKind::synchronous, "id string, name string, enabled boolean"},
        {"nolt_open_instance_folder", CommandKind::synchronous, "id string, kind string"},
        {"nolt_fabric_status", CommandKind::synchronous, ""},
        {"nolt_fabric_start", CommandKind::synchronous, "game string"},
        {"nolt_fabric_cancel", CommandKind::synchronous, ""},
        {"nolt_fabric_inspect", CommandKind::asynchronous, "game string"},
        {"nolt_quilt_inspect", CommandKind::asynchronous, "game string"},
        {"nolt_modrinth_search", CommandKind::asynchronous, "instance string, query string, offset u64, sort string, category string"},
        {"nolt_pack_search", CommandKind::asynchronous, "query string, offset u64, sort string, game string, loader string"},
        {"nolt_pack_plan", CommandKind::asynchronous, "projectId string, versionId string"},
        {"nolt_pack_install", CommandKind::asynchronous, "projectId string, versionId string, archiveSha string, id string, name string, ram u8"},
        {"nolt_pack_progress", CommandKind::synchronous, ""},
        {"nolt_pack_cancel", CommandKind::synchronous, ""},
        {"nolt_pack_versions", CommandKind::asynchronous, "projectId string, game string, loader string"},
        {"nolt_modrinth_versions", CommandKind::asynchronous, "instance string, projectId string"},
        {"nolt_modrinth_install", CommandKind::asynchronous, "instance string, projectId string, versionId string, ackDependencies boolean"},
        {"nolt_modrinth_plan", CommandKind::asynchronous, "instance string, projectId string, versionId string"},
        {"nolt_modrinth_install_plan", CommandKind::asynchronous, "instance string, projectId string, versionId string, approved string_list, ackConflicts boolean"},
        {"nolt_toggle_fullscreen", CommandKind::synchronous, ""},
        {"nolt_auth_readiness", CommandKind::synchronous, ""},
        {"nolt_security_test", CommandKind::asynchronous, ""},
        {"nolt_world_backup_list", CommandKind::asynchronous, "id string"},
        {"nolt_world_backup_create", CommandKind::asynchronous, "id string"},
        {"nolt_world_backup_verify", CommandKind::asynchronous, "id string, backup string"},
        {"nolt_world_backup_recover", CommandKind::asynchronous, "id string, backup string"},
        {"nolt_world_backup_open", CommandKind::asynchronous, "id string"},
        {"nolt_queue_submit", CommandKind::synchronous, "kind string, version string"},
        {"nolt_queue_status", CommandKind::synchronous, ""},
        {"nolt_queue_cancel", CommandKind::synchronous, "id u32"},
        {"nolt_queue_retry", CommandKind::synchronous, "id u32"},
        {"nolt_queue_clear", CommandKind::synchronous, ""},
        {"nolt_update_configuration", CommandKind::synchronous, ""},
        {"nolt_update_check", CommandKind::asynchronous, ""},
        {"nolt_update_stage", CommandKind::asynchronous, "version string, sha256 string"},
        {"nolt_update_self_test", CommandKind::asynchronous, ""},
        {"nolt_inspect_mod_metadata", CommandKind::asynchronous, "id string"},
        {"nolt_account_status", CommandKind::synchronous, ""},
        {"nolt_account_sign_in", CommandKind::asynchronous, "renew optional_boolean"},
        {"nolt_account_cancel", CommandKind::synchronous, ""},
        {"nolt_account_sign_out", CommandKind::synchronous, ""},
        {"nolt_game_status", CommandKind::synchronous, ""},
        {"nolt_game_launch", CommandKind::asynchronous, "id string, allowMods boolean"},
        {"nolt_account_remember", CommandKind::asynchronous, ""},
        {"nolt_account_renew", CommandKind::asynchronous, ""},
        {"nolt_account_restore", CommandKind::asynchronous, ""},
        {"nolt_account_forget", CommandKind::asynchronous, ""},
        {"nolt_account_skin", CommandKind::asynchronous, ""},
        {"nolt_account_set_skin", CommandKind::asynchronous, "png string, slim boolean, confirmed boolean"},
        {"nolt_resource_search", CommandKind::asynchronous, "instance string, kind string, query string, offset u64, sort string"},
        {"nolt_resource_versions", CommandKind::asynchronous, "instance string, kind string, projectId string"},
        {"nolt_resource_install", CommandKind::asynchronous, "instance string, kind string, projectId string, versionId string, confirmed boolean"},
        {"nolt_update_verify_staged", CommandKind::asynchronous, ""},
        {"nolt_update_install", CommandKind::asynchronous, "version string, sha256 string"},
        {"nolt_discord_status", CommandKind::synchronous, ""},
        {"nolt_discord_set_enabled", CommandKind::synchronous, "enabled boolean"},
        {"nolt_sync_instance", CommandKind::asynchronous, "profile profile"},

    };
    const auto table = command_table();
    // Must stop the test on a mismatch, because the loop uses one index for both tables.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::string args;
        // Builds the text for one command. For nolt_game_launch the first pass gives "id string"
        // and the second appends ", allowMods boolean"; the separator is left out while the text
        // is still empty.
        for (const ArgSpec& arg : table[i].args) {
            args += (args.empty() ? "" : ", ") + std::string(arg.key) + " " + type_word(arg.type);
        }
        EXPECT_EQ(table[i].name, expected[i].name) << "command " << i + 1;
        EXPECT_EQ(table[i].kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(args, expected[i].args) << expected[i].name;
    }
}

// Lists only the commands that have a failure text of their own. The rest, among them every
// synchronous command, are expected to have an empty one.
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
    // Walks the table and not the map, so a text added to a command that is not listed above is
    // noticed too.
    for (const auto& spec : command_table()) {
        const auto it = own.find(spec.name);
        EXPECT_EQ(spec.failure_text, it == own.end() ? std::string_view() : it->second) << spec.name;
    }
}

// The capability has one more permission than there are commands, and it stands first. Command i
// is therefore compared with permission i + 1: nolt_install_status at index 0 belongs to
// "allow-nolt-install-status" at index 1.
TEST(CommandTable, RegistrationOrderIsTheCapabilitysGrantOrder) {
    const auto refs = permission_tables().capability.permissions;
    const auto table = command_table();
    // Guards the refs[i + 1] access below; with equal sizes the last step would read past the end.
    ASSERT_EQ(refs.size(), table.size() + 1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::string expected = "allow-" + std::string(table[i].name);
        // Permission names use hyphens where command names use underscores.
        std::replace(expected.begin(), expected.end(), '_', '-');
        EXPECT_EQ(refs[i + 1], expected);
    }
}

// Repeats the main decoding rules on real commands, which shows that their entries have the
// intended types and not just that the decoder works.
TEST(CommandTable, DecodingEdgeCases) {
    EXPECT_TRUE(decode("nolt_queue_cancel", R"({"id":7})"));
    // Below zero, one past the u32 maximum, a fraction, a string and a missing key: each must be
    // blamed on "id".
    for (const char* bad : {R"({"id":-1})", R"({"id":4294967296})", R"({"id":1.5})", R"({"id":"7"})", "{}"}) {
        EXPECT_TRUE(is_argument_error_for(decode("nolt_queue_cancel", bad), "id", "nolt_queue_cancel")) << bad;
    }
    // "id" and "enabled" are both wrong, and "id" is reported because it comes first in the
    // command's table.
    EXPECT_TRUE(is_argument_error_for(decode("nolt_set_mod_enabled", R"({"id":1,"name":"a.jar","enabled":"x"})"), "id",
                                      "nolt_set_mod_enabled"));
    // The argument is optional, so absent, null and empty are all accepted.
    for (const char* given : {"{}", R"({"major":null})", R"({"major":""})"}) {
        EXPECT_TRUE(decode("nolt_java_status", given)) << given;
    }
    EXPECT_TRUE(decode("nolt_account_sign_in", "{}"));
    EXPECT_TRUE(is_argument_error_for(decode("nolt_account_sign_in", R"({"renew":"yes"})"), "renew", "nolt_account_sign_in"));
    // The other five arguments are valid, so the refusal can only come from "ram", where 256 is
    // one more than a u8 holds.
    EXPECT_TRUE(is_argument_error_for(
        decode("nolt_pack_install",
               R"({"projectId":"p","versionId":"v","archiveSha":"s","id":"i","name":"n","ram":256})"),
        "ram", "nolt_pack_install"));
    EXPECT_TRUE(decode("nolt_sync_instance",
                       R"({"profile":{"id":"i","name":"n","version":"1.21","loader":"Vanilla","ram":4,"extra":1}})"));
    // The missing field is "ram" inside the profile, but the key named in the error is the outer
    // argument, "profile".
    EXPECT_TRUE(is_argument_error_for(decode("nolt_sync_instance", R"({"profile":{"id":"i","name":"n","version":"1.21","loader":"Vanilla"}})"),
                                      "profile", "nolt_sync_instance"));
    // One item of the wrong type refuses the whole list, and the error names the list's key, not
    // the item's position.
    EXPECT_TRUE(is_argument_error_for(
        decode("nolt_modrinth_install_plan",
               R"({"instance":"i","projectId":"p","versionId":"v","approved":["a",2],"ackConflicts":true})"),
        "approved", "nolt_modrinth_install_plan"));
}

// Gives the status commands a data folder of their own, so that they do not work on the real one
// of the user who runs the tests.
class StatusReads : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        folder_ = std::filesystem::temp_directory_path() / ("nolt-app-status-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // Starts from a copy of the current settings so that only the data folder changes.
        Settings s = settings();
        s.local_data_dir = folder_.string();
        replace_settings(s);
    }
    // Removes the folder with everything a command may have written into it.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

// The page polls these; each answers at once, with or without extra keys.
TEST_P(StatusReads, AnswerAtOnceWithARecord) {
    // No command in this suite has a required argument, so the empty object decodes for each of
    // them. The second payload adds a key that no command knows.
    for (const char* args : {"{}", R"({"unused":[1,2]})"}) {
        // Declared before the call because the sink holds a plain pointer to it; locals are
        // destroyed in reverse order, so it outlives the reply. A new one per payload makes the
        // count start at zero again.
        testing::Answers answers;
        Call call{GetParam(), json::parse(args), "main", "", nullptr, Reply(answers.sink(0))};
        ASSERT_TRUE(dispatch_command(call));
        // total() does not wait, so a count of one proves that the reply was sent during
        // dispatch_command, and sent once.
        ASSERT_EQ(answers.total(), 1u) << "answered before the dispatcher returned";
        // Returns without waiting, since the answer is already there.
        const auto answer = answers.single(0);
        ASSERT_TRUE(answer.value) << answer.value.error();
        EXPECT_TRUE(answer.value->is_object() || answer.value->is_array()) << answer.value->dump();
    }
}

// Each name becomes a test of its own with a fresh SetUp and TearDown. They are all synchronous in
// the table above, which the check for an immediate answer depends on.
INSTANTIATE_TEST_SUITE_P(Polled, StatusReads,
                         ::testing::Values("nolt_install_status", "nolt_java_status", "nolt_fabric_status",
                                           "nolt_queue_status", "nolt_game_status", "nolt_account_status",
                                           "nolt_pack_progress", "nolt_discord_status", "nolt_update_configuration",
                                           "nolt_auth_readiness"));

}  // namespace
}  // namespace nolt::app
