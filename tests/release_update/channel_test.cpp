/*
 * Runs the update check against a fake release channel and compares the configuration states, the
 * request sent and the exact message for each refusal. A test changes the settings or serves a
 * manifest, calls the check, and inspects its result or the requests the fake world recorded.
 * Manifests are either signed after a change, to reach the rule behind the signature, or edited
 * after signing, to break the text or the signature itself. The last test covers the process-wide
 * flag that keeps two update operations from overlapping.
 */
#include "release_update/channel.hpp"

#include "release_update/channel_world.hpp"
#include "release_update/messages.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace nolt::release_update {
namespace {

using fakeworld::ChannelManifest;
using fakeworld::ReleaseChannelWorld;
using testing::ChannelTest;

// Turns a result into text so that one comparison covers both outcomes: an unexpected success
// shows up as "(success)" beside the expected message.
std::string error_of(const auto& result) { return result ? std::string("(success)") : result.error(); }

class ReleaseChannelConfig : public ChannelTest {};

// An empty address means disabled whether or not a key is set, while a present address with a
// missing or shortened key is invalid. The refused addresses include ones many URL parsers would
// accept or tidy up, such as an explicit port 443, an upper-case host or a dot segment.
TEST_F(ReleaseChannelConfig, AddressesAndKeys) {
    const std::string key = channel_.public_key();
    const std::tuple<std::string, std::string, std::string_view> cases[] = {
        {"https://updates.nolt.test/updates/", key, "configured"},
        {"https://updates.nolt.test/", key, "configured"},
        {"", key, "disabled"},
        {"", "", "disabled"},
        {"https://updates.nolt.test:443/updates/", key, "invalid"},
        {"https://updates.nolt.test:8443/updates/", key, "invalid"},
        {"https://Updates.nolt.test/updates/", key, "invalid"},
        {"https://updates.nolt.test/updates/?v=1", key, "invalid"},
        {"https://updates.nolt.test/updates/#top", key, "invalid"},
        {"https://updates.nolt.test/up%64ates/", key, "invalid"},
        {"https://updates.nolt.test\\updates/", key, "invalid"},
        {"https://127.0.0.1/updates/", key, "invalid"},
        {"https://[::1]/updates/", key, "invalid"},
        {"http://updates.nolt.test/updates/", key, "invalid"},
        {"https://user:pw@updates.nolt.test/updates/", key, "invalid"},
        {"https://updates/updates/", key, "invalid"},
        {"https://updates.nolt.test./updates/", key, "invalid"},
        {"https://updates.nolt.test/a/../updates/", key, "invalid"},
        {"https://updates.nolt.test/CON/", key, "invalid"},
        {"https://updates.nolt.test/a b/", key, "invalid"},
        {"https://updates.nolt.test", key, "invalid"},
        {"updates.nolt.test/updates/", key, "invalid"},
        {"https://updates.nolt.test/updates/", key.substr(0, 43), "invalid"},
        {"https://updates.nolt.test/updates/", "", "invalid"},
    };
    for (const auto& [address, verification_key, state] : cases) {
        Settings s = settings();
        s.release_channel_url = address;
        s.update_public_key = verification_key;
        // Settings are global to the process; the fixture puts the saved ones back when the test
        // ends.
        replace_settings(s);
        EXPECT_EQ(update_configuration_json(), (nlohmann::ordered_json{{"state", state}, {"current", "1.0.0"}}))
            << address << " / " << verification_key;
    }
    // Reporting the configuration must work offline, so none of the cases may have contacted the
    // channel.
    EXPECT_EQ(world_.requests().size(), 0u);
}

TEST_F(ReleaseChannelConfig, TrustedChannelNamesWhatIsWrong) {
    Settings s = settings();
    // Decodes to three bytes, so the key stays wrong through the whole test. As the address goes
    // from good to invalid to empty, the message changes each time, which shows that the address
    // is judged before the key.
    s.update_public_key = "AAAA";
    replace_settings(s);
    EXPECT_EQ(error_of(trusted_release_channel()), kBadEncoding);
    s.release_channel_url = "https://updates.nolt.test:443/updates/";
    replace_settings(s);
    EXPECT_EQ(error_of(trusted_release_channel()), kBadChannelAddress);
    s.release_channel_url.clear();
    replace_settings(s);
    EXPECT_EQ(error_of(trusted_release_channel()), kNoTrustedChannel);
    // The check passes the configuration error on unchanged.
    EXPECT_EQ(error_of(check_for_update()), kNoTrustedChannel);
}

TEST_F(ReleaseChannelConfig, FileAddressesStayInsideTheChannelFolder) {
    const auto channel = trusted_release_channel();
    ASSERT_TRUE(channel);
    EXPECT_EQ(release_file_url(channel->url, "release.json"), "https://updates.nolt.test/updates/release.json");
    EXPECT_EQ(release_file_url(channel->url, "NOLT-Client-1.0.1-x64-setup.exe"),
              "https://updates.nolt.test/updates/NOLT-Client-1.0.1-x64-setup.exe");
    // "%2e%2e" is the percent-encoded form of "..", and CON is a reserved device name on Windows
    // even with an extension.
    for (const char* bad : {"..", "../x", "a/b", "", "x?y", "%2e%2e", "CON.json"}) {
        EXPECT_EQ(error_of(release_file_url(channel->url, bad)), "Nieprawidłowa nazwa pliku wydania.") << bad;
    }
}

class UpdateCheck : public ChannelTest {};

TEST_F(UpdateCheck, ReportsTheNewerRelease) {
    const ChannelManifest published = publish(channel_.stub_package());
    const auto check = check_for_update();
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(update_check_json(*check),
              (nlohmann::ordered_json{{"state", "available"}, {"current", "1.0.0"}, {"version", "1.0.1"},
                                      {"bytes", published.bytes}, {"sha256", published.sha256},
                                      {"expiresAt", published.expires_at}}));
    const auto requests = world_.requests();
    // A check reads the manifest and nothing else; the package is not fetched.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, ReleaseChannelWorld::kManifestPath);
    // The version in this header is the running one, not the one on offer.
    EXPECT_EQ(requests[0].headers.at("user-agent"), "NOLT-Client/1.0.0");
}

TEST_F(UpdateCheck, SameVersionIsCurrentAndAnOlderOneIsRefused) {
    // An equal version is a successful check with the state "current", whereas the lower version
    // below is an error.
    publish(channel_.stub_package(), [](ChannelManifest& m) { m.version = "1.0.0"; });
    const auto same = check_for_update();
    ASSERT_TRUE(same) << same.error();
    EXPECT_EQ(update_check_json(*same)["state"], "current");

    publish(channel_.stub_package(), [](ChannelManifest& m) { m.version = "0.9.0"; });
    EXPECT_EQ(error_of(check_for_update()), kOlderRelease);
}

TEST_F(UpdateCheck, ReadsAManifestOfExactlySixteenKibibytes) {
    const std::string package = channel_.stub_package();
    const ChannelManifest m = channel_.manifest_for(package);
    std::string body = ReleaseChannelWorld::envelope_text(m, channel_.sign(m.canonical()));
    // White space after the JSON value is allowed, and the signature covers the canonical manifest
    // rather than the body, so padding keeps the release valid. The body must be shorter than
    // 16,384 bytes beforehand, or the unsigned subtraction would wrap.
    body.append(16'384 - body.size(), ' ');
    // A chunked answer announces no length, so the limit has to hold for the bytes counted while
    // reading as well.
    for (const bool chunked : {false, true}) {
        channel_.serve_manifest(body, chunked);
        EXPECT_TRUE(check_for_update()) << chunked;
    }
}

// Each channel below is refused with its text by the check.
TEST_F(UpdateCheck, RefusesTamperedChannels) {
    const std::string package = channel_.stub_package();
    const ChannelManifest good = channel_.manifest_for(package);
    const std::string signature = channel_.sign(good.canonical());
    const std::string envelope = ReleaseChannelWorld::envelope_text(good, signature);
    // Signs again after the change, so the refusal comes from the changed field and not from a
    // stale signature.
    auto with = [&](const std::function<void(ChannelManifest&)>& change) {
        ChannelManifest m = good;
        change(m);
        return ReleaseChannelWorld::envelope_text(m, channel_.sign(m.canonical()));
    };
    // Changes the finished text and keeps the old signature. The text to replace must occur in the
    // envelope, because replace throws when find returns npos.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string out = envelope;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    // Reference point for the time cases. The expired manifest ends 10 seconds before it; the
    // future one is published 900 seconds after it, beyond the 300 seconds of tolerance.
    const std::uint64_t now = good.published_at + 60;
    struct Case {
        const char* what;
        std::string body;
        std::string_view message;
        // Comes last with a default, so that just the case needing a chunked answer has to name
        // it.
        bool chunked = false;
    };
    // Several expected messages also fix the order of the checks. Format 2 on the installer
    // channel breaks the manifest rules too, yet it is reported as the wrong kind, so the kind is
    // judged before the rules. The first two cases share one body of 16,385 bytes, a single byte
    // over the limit, and differ in whether the length is announced.
    const Case cases[] = {
        {"16,385 bytes announced", envelope + std::string(16'385 - envelope.size(), ' '), "Manifest wydania jest zbyt duży."},
        {"16,385 bytes running on", envelope + std::string(16'385 - envelope.size(), ' '), "Manifest wydania jest zbyt duży.", true},
        {"source-zip kind, correctly signed",
         with([](ChannelManifest& m) { m.format = 2, m.channel = "development", m.target = "windows-x64-source-zip"; }),
         kNotInstallerChannel},
        {"format 2 with the installer channel", with([](ChannelManifest& m) { m.format = 2; }), kNotInstallerChannel},
        {"extra manifest key", edited("\"format\":3", "\"format\":3,\"notes\":\"\""), kBadManifest},
        {"extra envelope key", edited("{\"manifest\"", "{\"mirror\":\"x\",\"manifest\""), kBadManifest},
        {"duplicate manifest key", edited("\"format\":3", "\"format\":3,\"format\":3"), kBadManifest},
        {"duplicate envelope key", edited(",\"signature\"", ",\"signature\":\"" + signature + "\",\"signature\""), kBadManifest},
        {"text after the envelope", envelope + "\n}", kBadManifest},
        {"wrong signature", ReleaseChannelWorld::envelope_text(good, channel_.sign("another message")), kBadSignature},
        {"value changed after signing", edited("\"bytes\":" + std::to_string(good.bytes), "\"bytes\":" + std::to_string(good.bytes + 1)),
         kBadSignature},
        {"signature with a trailing newline", edited(signature, signature + "\\n"), kBadEncoding},
        {"signature without padding", edited(signature, signature.substr(0, 86)), kBadEncoding},
        {"expired", with([&](ChannelManifest& m) { m.published_at = now - 1000, m.expires_at = now - 10; }), kClockWindow},
        {"published in the future", with([&](ChannelManifest& m) { m.published_at = now + 900, m.expires_at = now + 9000; }),
         kClockWindow},
        {"older version", with([](ChannelManifest& m) { m.version = "0.9.0"; }), kOlderRelease},
        {"upper-case digest", with([](ChannelManifest& m) { for (char& c : m.sha256) c = static_cast<char>(std::toupper(c)); }),
         kBadManifest},
    };
    for (const Case& c : cases) {
        // The body is served as it stands, so it can hold text that no valid manifest would
        // produce.
        channel_.serve_manifest(c.body, c.chunked);
        EXPECT_EQ(error_of(check_for_update()), c.message) << c.what;
    }

    // Puts the good envelope back, so the failures that follow come from the transport faults
    // alone.
    channel_.serve_manifest(envelope);
    world_.set_fault(ReleaseChannelWorld::kHost, ReleaseChannelWorld::kManifestPath,
                     fakeworld::Fault::redirect_to("https://updates.nolt.test/elsewhere/release.json"));
    // A redirect counts as an answer without a manifest, just like the 404 below, while a dropped
    // connection gets a different message.
    EXPECT_EQ(error_of(check_for_update()), "Kanał wydań nie zwrócił manifestu.");
    world_.set_fault(ReleaseChannelWorld::kHost, ReleaseChannelWorld::kManifestPath, fakeworld::Fault::answer_status(404));
    EXPECT_EQ(error_of(check_for_update()), "Kanał wydań nie zwrócił manifestu.");
    world_.set_fault(ReleaseChannelWorld::kHost, ReleaseChannelWorld::kManifestPath,
                     fakeworld::Fault::of(fakeworld::Fault::Kind::drop));
    EXPECT_EQ(error_of(check_for_update()), "Nie można odczytać manifestu.");
    world_.clear_faults();
    EXPECT_EQ(world_.count_requests(ReleaseChannelWorld::kHost, "/updates/elsewhere/release.json"), 0u);
    // The same envelope passes once the faults are cleared, which confirms that it was not the
    // cause of the refusals.
    EXPECT_TRUE(check_for_update());
}

TEST_F(UpdateCheck, UnreachableChannel) {
    Settings s = settings();
    // Sends connections for port 443 to port 1 of the local machine, so the failure happens while
    // connecting and not while reading an answer.
    s.connect_to = {":443:127.0.0.1:1"};
    replace_settings(s);
    EXPECT_EQ(error_of(check_for_update()), "Nie można połączyć się z kanałem wydań.");
}

TEST_F(UpdateCheck, OnlyOneUpdateOperationAtATime) {
    {
        // The flag is held for as long as this object lives, so the end of the block releases it.
        const auto flag = UpdateInProgress::take();
        ASSERT_TRUE(flag);
        EXPECT_EQ(error_of(UpdateInProgress::take()), kUpdateRunning);
        // The check needs the same flag and gives up before sending anything, as the empty request
        // list confirms.
        EXPECT_EQ(error_of(check_for_update()), kUpdateRunning);
        EXPECT_EQ(world_.requests().size(), 0u);
    }
    // Cleared on success and on failure alike.
    EXPECT_TRUE(check_for_update());
    // An object without the envelope's keys makes the check fail after it has taken the flag.
    channel_.serve_manifest("{}");
    EXPECT_EQ(error_of(check_for_update()), kBadManifest);
    // Taking the flag works again, so the failed check above gave it back.
    EXPECT_TRUE(UpdateInProgress::take());
}

}  // namespace
}  // namespace nolt::release_update
