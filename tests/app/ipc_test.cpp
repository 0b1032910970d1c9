/*
 * Sends messages through handle_ipc_message and compares the answer as text. The tests pin down
 * the order of the checks: first the invoke key, then the permission for command, window and
 * origin, then that the arguments are a JSON object, and last the command's own argument decoding.
 * A message that breaks two rules shows which check comes first. The helpers for the key, its Z85
 * encoding and the comparison are tested separately.
 */
#include "app/ipc.hpp"

#include "answers.hpp"
#include "app/invoke_key.hpp"

#include <gtest/gtest.h>

#include <array>

namespace nolt::app {
namespace {

using nlohmann::json;
using testing::Answers;

// The defaults pass the key, window and origin checks, so a test changes only the part it wants
// refused.
IpcMessage message(std::string name, std::string key = invoke_key(), std::string origin = std::string(kLocalPageOrigin),
                   std::string window = "main") {
    return IpcMessage{std::move(key), std::move(name), json::object(), std::move(origin), std::move(window)};
}

// Flattens the result to one string: a value as its JSON text, an error with "err:" in front, so
// the two cannot be confused in these comparisons. Also checks that exactly one answer was sent.
std::string answer_to(IpcMessage m) {
    Answers answers;
    handle_ipc_message(std::move(m), answers.sink(0));
    const auto answer = answers.single(0);
    EXPECT_EQ(answers.of(0).size(), 1u);
    return answer.value ? answer.value->dump() : "err:" + answer.value.error();
}

TEST(InvokeKey, TwentyZ85CharactersStableForTheRun) {
    const std::string& key = invoke_key();
    // Z85 writes four bytes as five characters, so 20 characters stand for 16 bytes.
    ASSERT_EQ(key.size(), 20u);
    const std::string_view alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    for (char c : key) EXPECT_NE(alphabet.find(c), std::string_view::npos) << c;
    // Comparing addresses shows that later calls return the same object and not a newly made key.
    EXPECT_EQ(&invoke_key(), &key);
}

TEST(InvokeKey, Z85Encoding) {
    // The reference vector of the encoding.
    const std::array<unsigned char, 8> hello{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(hello), "HelloWorld");
    EXPECT_EQ(z85_encode(std::array<unsigned char, 4>{0, 0, 0, 0}), "00000");
    // Four bytes are read as one big-endian number and written as five base-85 digits. 0xFFFFFFFF
    // gives 82, 23, 54, 12, 0, which are %, n, S, c, 0 in the alphabet above.
    EXPECT_EQ(z85_encode(std::array<unsigned char, 4>{0xFF, 0xFF, 0xFF, 0xFF}), "%nSc0");
    // The input length must be a multiple of four; there is no padding.
    EXPECT_THROW(z85_encode(std::array<unsigned char, 3>{1, 2, 3}), std::invalid_argument);
}

TEST(InvokeKey, ConstantTimeEqual) {
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abd", "abc"));
    EXPECT_FALSE(constant_time_equal("ab", "abc"));
    EXPECT_FALSE(constant_time_equal("abcd", "abc"));
    EXPECT_FALSE(constant_time_equal("", "abc"));
    // The explicit length keeps the NUL as a third byte. Both sides are then three bytes long and
    // the difference lies in the last one.
    EXPECT_FALSE(constant_time_equal(std::string_view("ab\0", 3), "abc"));
}

TEST(HandleIpcMessage, WrongOrMissingKeyIsRefusedFirst) {
    std::string other = invoke_key();
    // Picks a replacement that differs from whatever the first character is, so the key has the
    // right length but is wrong.
    other[0] = other[0] == 'a' ? 'b' : 'a';
    for (const std::string& key : {std::string(), other, invoke_key() + "x", invoke_key().substr(0, 19)}) {
        EXPECT_EQ(answer_to(message("nolt_game_status", key)), "err:Invalid invoke key") << key;
        // This command would be refused by the permission check as well; getting the key error
        // shows that the key is checked first.
        EXPECT_EQ(answer_to(message("nolt_forge_catalog", key)), "err:Invalid invoke key") << key;
    }
}

TEST(HandleIpcMessage, PermissionRefusals) {
    EXPECT_EQ(answer_to(message("nolt_forge_catalog")), "err:Command nolt_forge_catalog not allowed by ACL");
    EXPECT_EQ(answer_to(message("Nolt_game_status")), "err:Command Nolt_game_status not allowed by ACL");
    // Key, command and origin are fine here; the window label alone causes the refusal.
    EXPECT_EQ(answer_to(message("nolt_game_status", invoke_key(), std::string(kLocalPageOrigin), "secondary")),
              "err:Command nolt_game_status not allowed by ACL");
    // Only the program's own pages count as local: not the loopback host name,
    // not a look-alike, not another port.
    for (const char* origin : {"http://nolt.localhost", "https://nolt.localhost", "nolt://localhost:8080",
                               "nolt://localhost.evil.test", "http://localhost", "null", ""}) {
        EXPECT_EQ(answer_to(message("nolt_game_status", invoke_key(), origin)),
                  "err:Command nolt_game_status not allowed by ACL")
            << origin;
    }
}

TEST(HandleIpcMessage, GrantedNamesWithoutHandler) {
    // The name passes the permission check but no command handles it, which gives a different text
    // from a refusal.
    EXPECT_EQ(answer_to(message("core:window|is_fullscreen")), "err:Command core:window|is_fullscreen not found");
}

TEST(HandleIpcMessage, PermittedCallsReachTheDispatcher) {
    // rfind with position 0 tests only the start of the string, so the rest of the status may
    // vary.
    EXPECT_EQ(answer_to(message("nolt_game_status")).rfind("{\"state\":", 0), 0u);
    auto m = message("nolt_queue_cancel");
    // A fraction is not rounded to fit u32. The error names the argument, which shows that the
    // call got as far as that command's decoder.
    m.args = json{{"id", 1.5}};
    EXPECT_EQ(answer_to(std::move(m)),
              "err:invalid args `id` for command `nolt_queue_cancel`: invalid type: floating point `1.5`, expected u32");
}

TEST(HandleIpcMessage, ArgumentsThatAreNoObjectGetOneTextForEveryCommand) {
    // Synchronous, asynchronous, with and without arguments, with optional ones.
    for (const char* name : {"nolt_game_status", "nolt_queue_cancel", "nolt_java_status", "nolt_world_backup_list"}) {
        for (const json& args : {json::array(), json(nullptr), json("x"), json(7)}) {
            auto m = message(name);
            m.args = args;
            EXPECT_EQ(answer_to(std::move(m)), "err:invalid args for command `" + std::string(name) +
                                                   "`: the arguments must be a JSON object")
                << name << " " << args.dump();
        }
    }
    // The permission check comes first; raw bytes go on to the decoders.
    auto refused = message("nolt_no_such");
    refused.args = json::array();
    EXPECT_EQ(answer_to(std::move(refused)), "err:Command nolt_no_such not allowed by ACL");
    auto bytes = message("nolt_queue_cancel");
    // Binary JSON is no object either, yet it passes the general check and gets the decoder's more
    // specific error.
    bytes.args = json::binary({1, 2});
    EXPECT_EQ(answer_to(std::move(bytes)), "err:invalid args `id` for command `nolt_queue_cancel`: command "
                                           "nolt_queue_cancel expected a value for key id but the IPC call used a "
                                           "bytes payload");
}

TEST(HandleIpcMessage, LongNamesAreCutInTheAnswer) {
    // A name of up to 64 bytes is repeated in full; with a 65th byte it is cut to 64 and "…" is
    // added.
    const std::string exact(64, 'n');
    EXPECT_EQ(answer_to(message(exact)), "err:Command " + exact + " not allowed by ACL");
    EXPECT_EQ(answer_to(message(exact + "x")), "err:Command " + exact + "… not allowed by ACL");
    // Never inside a UTF-8 sequence: 63 ASCII bytes, then two-byte letters.
    EXPECT_EQ(answer_to(message(std::string(63, 'n') + "żżż")), "err:Command " + std::string(63, 'n') + "… not allowed by ACL");
    // Even a name of one MiB yields a short answer.
    const std::string huge(1 << 20, 'q');
    EXPECT_EQ(answer_to(message(huge)), "err:Command " + std::string(64, 'q') + "… not allowed by ACL");
}

}  // namespace
}  // namespace nolt::app
