/*
 * Stages packages from a simulated release channel, then verifies what was stored. Staging takes
 * the version and digest the caller has seen, compares them with what the channel now offers,
 * downloads the package and writes it with its signed envelope into a new folder. Verification
 * takes no arguments: it finds the folder through a record kept for the session and judges the
 * files, the signature, the expiry and the channel settings again. The tests therefore change one
 * of these at a time and expect the message that belongs to it.
 */
#include "release_update/staging.hpp"

#include "core/digest.hpp"
#include "release_update/channel.hpp"
#include "release_update/channel_world.hpp"
#include "release_update/messages.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace nolt::release_update {
namespace {

using fakeworld::ChannelManifest;
using fakeworld::ReleaseChannelWorld;
using nolt::testing::read_file;
using nolt::testing::write_file;

// Gives a success a visible text, so a stage that should have failed shows up as a plain mismatch.
std::string error_of(const auto& result) { return result ? std::string("(success)") : result.error(); }

class UpdateStaging : public testing::ChannelTest {
protected:
    // Passes on only the version and digest of the manifest, so a test can hand in one that the
    // channel has since replaced.
    Result<StagedUpdate> stage(const ChannelManifest& m) { return stage_update(staging_root(), m.version, m.sha256); }
};

TEST_F(UpdateStaging, StagesTheVerifiedPackageInAFolderOfItsOwn) {
    const std::string package = channel_.stub_package();
    const ChannelManifest m = publish(package);
    const auto staged = stage(m);
    ASSERT_TRUE(staged) << staged.error();

    const auto folders = staging_folders();
    ASSERT_EQ(folders.size(), 1u);
    const std::string name = folders[0].filename().string();
    // The prefix "NOLT-1.0.1-" has 11 characters and the random-looking tail 24, so the name has
    // 35 in all and the tail starts at index 11.
    ASSERT_EQ(name.size(), std::string("NOLT-1.0.1-").size() + 24) << name;
    EXPECT_TRUE(name.starts_with("NOLT-1.0.1-"));
    EXPECT_TRUE(is_lower_hex(name.substr(11), 24)) << name;
    EXPECT_EQ(staged_update_to_json(*staged),
              (nlohmann::ordered_json{{"version", "1.0.1"}, {"bytes", package.size()}, {"sha256", m.sha256},
                                      {"folder", folders[0].string()}, {"archive", "NOLT-Client-1.0.1-x64-setup.exe"}}));

    const auto package_path = folders[0] / "NOLT-Client-1.0.1-x64-setup.exe";
    EXPECT_EQ(read_file(package_path), package);
    struct stat st{};
    ASSERT_EQ(::stat(package_path.c_str(), &st), 0);
    // The mask drops the file type bits. The package must be executable, but by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(folders[0] / "archive.part"));
    // The envelope must hold the canonical manifest text byte for byte, because the signature is
    // made over exactly that text and is checked again from this file.
    EXPECT_EQ(read_file(folders[0] / "release.json"),
              "{\"manifest\":" + m.canonical() + ",\"signature\":\"" + channel_.sign(m.canonical()) + "\"}");

    // No folder is passed in: a good stage has left a record, and verification finds the same
    // folder through it.
    const auto again = verify_staged_update();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->folder, staged->folder);
}

// An upper-case digest, a version of two parts and a digest cut to 63 characters are each refused.
// The request count of zero shows that the refusal comes before the network is used.
TEST_F(UpdateStaging, ArgumentsAreCheckedBeforeAnyRequest) {
    const ChannelManifest m = publish(channel_.stub_package());
    std::string upper = m.sha256;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(error_of(stage_update(staging_root(), m.version, upper)), kBadManifest);
    EXPECT_EQ(error_of(stage_update(staging_root(), "1.0", m.sha256)), kBadVersion);
    EXPECT_EQ(error_of(stage_update(staging_root(), m.version, m.sha256.substr(1))), kBadManifest);
    EXPECT_EQ(world_.requests().size(), 0u);
}

TEST_F(UpdateStaging, AChangedChannelDownloadsNothing) {
    const ChannelManifest seen = publish(channel_.stub_package());
    // Replaces the channel's manifest, so the caller's idea of the release is out of date by
    // version.
    const ChannelManifest newer = publish(channel_.stub_package() + "# 1.0.2\n", [](ChannelManifest& m) { m.version = "1.0.2"; });
    EXPECT_EQ(error_of(stage(seen)), kManifestChanged);
    // Back to version 1.0.1 but with other bytes, so this time only the digest differs from what
    // the caller has seen.
    const ChannelManifest other = publish(channel_.stub_package() + "# other bytes\n");
    EXPECT_EQ(error_of(stage(seen)), kManifestChanged);
    // These counts must be read before the last stage: that one downloads a 1.0.1 package, which
    // has the same file name as the one in seen.
    EXPECT_EQ(channel_.package_requests(seen.package_name()), 0u);
    EXPECT_EQ(channel_.package_requests(newer.package_name()), 0u);
    EXPECT_TRUE(staging_folders().empty());
    EXPECT_TRUE(stage(other));
}

// An offer equal to the running version, 1.0.0, is refused from the manifest alone; the package is
// never asked for.
TEST_F(UpdateStaging, TheSameVersionIsNotStaged) {
    const ChannelManifest m = publish(channel_.stub_package(), [](ChannelManifest& c) { c.version = "1.0.0"; });
    EXPECT_EQ(error_of(stage(m)), kNoNewerRelease);
    EXPECT_EQ(channel_.package_requests(m.package_name()), 0u);
}

TEST_F(UpdateStaging, PackagesThatDifferFromTheManifestLeaveNoFolder) {
    const std::string package = channel_.stub_package();
    const ChannelManifest m = publish(package);
    struct Case {
        const char* what;
        std::string body;
        bool chunked;
        std::string_view message;
    };
    // An announced length can be compared with the manifest before the body is read, while a
    // chunked body shows its length only as it arrives. One byte too many is a size error either
    // way. A chunked body one byte short never passes the limit, so it is the digest that catches
    // it.
    const Case cases[] = {
        {"one byte longer, announced", package + "x", false, kPackageSizeMismatch},
        {"one byte longer, running on", package + "x", true, kPackageSizeMismatch},
        {"one byte shorter, announced", package.substr(1), false, kPackageSizeMismatch},
        {"one byte shorter, running on", package.substr(1), true, kPackageDigestMismatch},
        {"same size, other bytes", std::string(package.size(), 'x'), true, kPackageDigestMismatch},
    };
    for (const Case& c : cases) {
        // The manifest stays as published and only the served body changes, so each failure comes
        // from comparing the download with the manifest.
        channel_.serve_package(m.package_name(), c.body, c.chunked);
        EXPECT_EQ(error_of(stage(m)), c.message) << c.what;
        EXPECT_TRUE(staging_folders().empty()) << c.what;
    }
    world_.set_fault(ReleaseChannelWorld::kHost, "/updates/" + m.package_name(), fakeworld::Fault::answer_status(404));
    EXPECT_EQ(error_of(stage(m)), "Nie można pobrać paczki wydania.");
    world_.set_fault(ReleaseChannelWorld::kHost, "/updates/" + m.package_name(), fakeworld::Fault::of(fakeworld::Fault::Kind::drop));
    // Serves the right package again, so the dropped connection is the only thing left that can
    // fail.
    channel_.serve_package(m.package_name(), package);
    EXPECT_EQ(error_of(stage(m)), "Pobieranie paczki zostało przerwane.");
    EXPECT_TRUE(staging_folders().empty());
    world_.clear_faults();
    // A failed stage keeps no record.
    EXPECT_EQ(error_of(verify_staged_update()), "Brak paczki pobranej w tej sesji.");
}

// Staging the same release twice neither reuses nor deletes the first folder; the session record
// simply moves on to the second.
TEST_F(UpdateStaging, EachStageMakesANewFolderAndTheRecordNamesTheLast) {
    const ChannelManifest m = publish(channel_.stub_package());
    const auto first = stage(m);
    const auto second = stage(m);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->folder, second->folder);
    EXPECT_EQ(staging_folders().size(), 2u);
    EXPECT_EQ(load_staged_release()->staged.folder, second->folder);
}

TEST_F(UpdateStaging, AStagingRootThatIsALinkIsRefused) {
    const ChannelManifest m = publish(channel_.stub_package());
    std::filesystem::create_directories(world_.folder() / "elsewhere");
    // The link can be created only if its parent folder exists.
    std::filesystem::create_directories(staging_root().parent_path());
    std::filesystem::create_directory_symlink(world_.folder() / "elsewhere", staging_root());
    EXPECT_EQ(error_of(stage(m)), "Nieprawidłowy katalog lub dowiązanie. Wybierz zwykły katalog danych NOLT.");
    // The refusal must come before any write, or files would land in the folder the link points
    // to.
    EXPECT_TRUE(std::filesystem::is_empty(world_.folder() / "elsewhere"));
}

// Starts each test from a good stage. staged_ is a copy used to find the files to damage;
// verification goes by the session record, which that copy does not affect.
class StagedVerification : public testing::ChannelTest {
protected:
    void SetUp() override {
        manifest_ = publish(channel_.stub_package());
        auto staged = stage_update(staging_root(), manifest_.version, manifest_.sha256);
        ASSERT_TRUE(staged) << staged.error();
        staged_ = *staged;
    }
    std::filesystem::path package() const { return staged_.folder / staged_.archive; }
    std::filesystem::path envelope() const { return staged_.folder / "release.json"; }

    ChannelManifest manifest_;
    StagedUpdate staged_;
};

// No record and an unreadable record are different failures, and each keeps its own message.
TEST_F(StagedVerification, WithoutAStageInThisSession) {
    forget_staged_update_for_tests();
    EXPECT_EQ(error_of(verify_staged_update()), "Brak paczki pobranej w tej sesji.");
    poison_staged_update_for_tests(true);
    EXPECT_EQ(error_of(verify_staged_update()), "Nie można odczytać pobranej paczki.");
}

TEST_F(StagedVerification, ThePackageChangedOnDisk) {
    std::string bytes = read_file(package());
    // Flipping one bit keeps the length, so only the digest can tell the difference.
    bytes[bytes.size() / 2] ^= 0x01;
    write_file(package(), bytes);
    EXPECT_EQ(error_of(verify_staged_update()), kPackageDigestMismatch);
    // These bytes still carry the flipped bit, so both size and digest are wrong: the size is
    // judged first. A missing package is reported as a size mismatch too.
    write_file(package(), bytes + "x");
    EXPECT_EQ(error_of(verify_staged_update()), kPackageSizeMismatch);
    std::filesystem::remove(package());
    EXPECT_EQ(error_of(verify_staged_update()), kPackageSizeMismatch);
    // The link leads to a file that exists, yet it is refused as a link and its target's size is
    // not considered.
    std::filesystem::create_symlink(envelope(), package());
    EXPECT_EQ(error_of(verify_staged_update()), "Odrzucono plik specjalny lub dowiązanie w katalogu NOLT.");
}

TEST_F(StagedVerification, TheStagedEnvelopeChanged) {
    const std::string original = read_file(envelope());
    const std::string bytes_field = "\"bytes\":" + std::to_string(manifest_.bytes);
    std::string edited = original;
    // Raises the size in the manifest by one. The text still parses, but the signature was made
    // over the old text. The field must be present, since replace() throws when find() returns
    // npos.
    edited.replace(edited.find(bytes_field), bytes_field.size(), "\"bytes\":" + std::to_string(manifest_.bytes + 1));
    write_file(envelope(), edited);
    EXPECT_EQ(error_of(verify_staged_update()), kBadSignature);

    // One character after the closing brace makes the whole envelope unreadable, which is reported
    // before any signature is considered.
    write_file(envelope(), original + "x");
    EXPECT_EQ(error_of(verify_staged_update()), kBadManifest);

    // Correctly signed, but another release than the one staged.
    ChannelManifest other = manifest_;
    other.version = "1.0.2";
    write_file(envelope(), ReleaseChannelWorld::envelope_text(other, channel_.sign(other.canonical())));
    EXPECT_EQ(error_of(verify_staged_update()), kManifestChanged);

    // Correctly signed and matching, but past its expiry.
    ChannelManifest expired = manifest_;
    // The expiry lands 99 000 before the original publishing time, yet still after the new one, so
    // the window itself is well formed and has merely passed.
    expired.published_at -= 100'000;
    expired.expires_at = expired.published_at + 1000;
    write_file(envelope(), ReleaseChannelWorld::envelope_text(expired, channel_.sign(expired.canonical())));
    EXPECT_EQ(error_of(verify_staged_update()), kClockWindow);

    // 16 385 is one byte more than 16 KiB. The length is refused before the content is parsed,
    // otherwise the spaces would give kBadManifest.
    write_file(envelope(), std::string(16'385, ' '));
    EXPECT_EQ(error_of(verify_staged_update()), "Plik jest zbyt duży.");
    std::filesystem::remove(envelope());
    EXPECT_EQ(error_of(verify_staged_update()), "Plik nie istnieje.");

    // Putting the first text back is enough to pass again, so a failed verification does not use
    // up the session record.
    write_file(envelope(), original);
    EXPECT_TRUE(verify_staged_update());
}

TEST_F(StagedVerification, TheChannelSettingsAreJudgedAgain) {
    Settings s = settings();
    // Keeps the first 40 characters and changes the end, giving a different key that the stored
    // signature does not fit.
    s.update_public_key = channel_.public_key().substr(0, 40) + "AAA=";
    replace_settings(s);
    EXPECT_EQ(error_of(verify_staged_update()), kBadSignature);
    // The wrong key is still set here, so a missing channel is reported ahead of a bad signature.
    s.release_channel_url.clear();
    replace_settings(s);
    EXPECT_EQ(error_of(verify_staged_update()), kNoTrustedChannel);
}

}  // namespace
}  // namespace nolt::release_update
