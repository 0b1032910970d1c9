/*
 * Pins down the text form of a backup manifest, the rules it must meet and how it is read from a
 * backup folder. One valid manifest is the base; the tests edit its text or its fields and check
 * what is then accepted or refused. Parsing and rule checking are separate steps: a parse fault
 * carries a line and column, while every broken rule gives one fixed message. The file tests go
 * through a temporary folder named after the backup id.
 */
#include "world_backup/manifest.hpp"

#include "support/temp_folder.hpp"
#include "world_backup/store.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace nolt::world_backup {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr const char* kId = "save-0123456789abcdef0123456789abcdef";
// Sixty-four lower-case hex digits, the accepted form of a SHA-256 sum. The tests here need only
// its shape, no file has this digest.
const std::string kSha(64, 'a');

// Valid for instance "alpha" and kId, and the tests below depend on that: summary.files 2 matches
// the two entries, summary.bytes 7 is 5 + 2, and both lists are in ascending order. A change here
// must also be made in the literal texts of the writer and reader tests.
Manifest sample() {
    Manifest m;
    m.instance = "alpha";
    m.summary = Summary{kId, 1'700'000'000'123, "1.21.4", "Fabric", 2, 7};
    m.directories = {"Świat", "Świat/region"};
    m.files = {{"Świat/level.dat", 5, kSha}, {"Świat/region/r.0.0.mca", 2, std::string(64, 'b')}};
    return m;
}

TEST(ManifestWriter, WritesCompactJsonInFieldOrder) {
    Manifest m = sample();
    // The quote and the line feed force the writer to escape them, while the Polish letters in the
    // paths must come out as plain UTF-8.
    m.summary.loader = "Qu\"ilt\n";
    EXPECT_EQ(manifest_to_json(m),
              std::string("{\"format\":1,\"instance\":\"alpha\",\"summary\":{\"id\":\"") + kId +
                  "\",\"createdMs\":1700000000123,\"version\":\"1.21.4\",\"loader\":\"Qu\\\"ilt\\n\",\"files\":2,"
                  "\"bytes\":7},\"directories\":[\"Świat\",\"Świat/region\"],\"files\":[{\"path\":\"Świat/level.dat\","
                  "\"bytes\":5,\"sha256\":\"" + kSha + "\"},{\"path\":\"Świat/region/r.0.0.mca\",\"bytes\":2,"
                  "\"sha256\":\"" + std::string(64, 'b') + "\"}]}");
}

TEST(ManifestReader, ReadsWhatTheWriterWroteAndThePositionalForm) {
    const Manifest m = sample();
    EXPECT_EQ(parse_manifest(manifest_to_json(m)).value(), m);
    // The same manifest as arrays, with values in field order and no names. The last file is an
    // object with its keys in another order and an unknown key, so the two forms can be mixed in
    // one text. White space after the value is accepted.
    const std::string positional = std::string("[1,\"alpha\",[\"") + kId +
                                   "\",1700000000123,\"1.21.4\",\"Fabric\",2,7],[\"Świat\",\"Świat/region\"],"
                                   "[[\"Świat/level.dat\",5,\"" + kSha + "\"],{\"sha256\":\"" + std::string(64, 'b') +
                                   "\",\"bytes\":2,\"path\":\"Świat/region/r.0.0.mca\",\"extra\":[1,{}]}]]  \n\t";
    EXPECT_EQ(parse_manifest(positional).value(), m);
}

TEST(ManifestReader, ReaderFaultsEndWithTheirPosition) {
    const std::string good = manifest_to_json(sample());
    // Replaces the first match only: "bytes":5 hits the first file, since the summary holds 7.
    // `from` must occur in the text, because replace throws when find returns npos.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // 256, -1 and 1.5 already fail in the parser, while a format of 2 is tested below as a broken
    // rule.
    for (const std::string& bad : {with("\"format\":1", "\"format\":256"), with("\"format\":1", "\"format\":-1"),
                                   with("\"format\":1", "\"format\":1.5"), with("\"format\":1", "\"format\":1,\"format\":1"),
                                   with("\"bytes\":5", "\"bytes\":\"5\""), with("\"instance\":\"alpha\",", ""),
                                   good + "x", std::string("[1,\"alpha\"]"), std::string("")}) {
        const auto read = parse_manifest(bad);
        ASSERT_FALSE(read) << bad;
        EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
        EXPECT_NE(read.error().find(" column "), std::string::npos) << read.error();
    }
    // An unknown key is skipped together with its nested value.
    EXPECT_TRUE(parse_manifest(with("\"format\":1", "\"format\":1,\"unknown\":{\"x\":[]}")));
}

TEST(ManifestRules, EachBrokenInvariantIsRefused) {
    const std::vector<std::pair<const char*, std::function<void(Manifest&)>>> cases = {
        {"format 2", [](Manifest& m) { m.format = 2; }},
        {"other instance", [](Manifest& m) { m.instance = "beta"; }},
        {"other backup id", [](Manifest& m) { m.summary.id = "save-ffffffffffffffffffffffffffffffff"; }},
        {"file count", [](Manifest& m) { m.summary.files = 3; }},
        {"too many entries", [](Manifest& m) {
             // 49,999 folders and the 2 files make 50,001 entries, one too many. Counting from
             // 100,000 keeps the numbers six digits long, so the names are already in sorted order
             // and only the count is wrong.
             m.directories.clear();
             for (int i = 0; i < 50'000 - 1; ++i) m.directories.push_back("d" + std::to_string(100'000 + i));
         }},
        {"over 10 GiB", [](Manifest& m) { m.summary.bytes = 10ULL * 1024 * 1024 * 1024 + 1; }},
        {"long version", [](Manifest& m) { m.summary.version = std::string(257, 'v'); }},
        {"long loader", [](Manifest& m) { m.summary.loader = std::string(65, 'l'); }},
        {"bad folder path", [](Manifest& m) { m.directories[1] = "Świat/../x"; }},
        {"folders out of order", [](Manifest& m) { std::swap(m.directories[0], m.directories[1]); }},
        {"folder repeated", [](Manifest& m) { m.directories[1] = m.directories[0]; }},
        {"files out of order", [](Manifest& m) { std::swap(m.files[0], m.files[1]); }},
        {"bad file path", [](Manifest& m) { m.files[1].path = "Świat/region/nul"; }},
        {"file over 10 GiB", [](Manifest& m) { m.files[0].bytes = 10ULL * 1024 * 1024 * 1024 + 1; }},
        {"upper-case sum", [](Manifest& m) { m.files[0].sha256 = std::string(64, 'A'); }},
        {"short sum", [](Manifest& m) { m.files[0].sha256 = std::string(63, 'a'); }},
    };
    // The unchanged sample must pass first, or a refusal below would prove nothing about the
    // change made.
    ASSERT_TRUE(check_manifest(sample(), "alpha", kId));
    for (const auto& [what, change] : cases) {
        Manifest m = sample();
        change(m);
        EXPECT_EQ(check_manifest(m, "alpha", kId).error(), kBadManifestMessage) << what;
    }
    // Exactly 50,000 entries: 49,998 folders and 2 files. It passes although the parent folders of
    // the files are no longer listed.
    Manifest limit = sample();
    limit.directories.clear();
    for (int i = 0; i < 50'000 - 2; ++i) limit.directories.push_back("d" + std::to_string(100'000 + i));
    EXPECT_TRUE(check_manifest(limit, "alpha", kId));
}

TEST(ManifestFile, IsCappedAtThirtyTwoMebibytes) {
    TempFolder tmp;
    const fs::path folder = tmp / kId;
    fs::create_directories(folder);
    std::string text = manifest_to_json(sample());
    text.resize(kMaxManifestBytes, ' ');  // white space after the value is allowed
    testing::write_file(folder / kManifestFileName, text);
    EXPECT_EQ(read_backup_manifest(folder, "alpha", kId).value(), sample());
    // One more space would still parse, so only the size limit can refuse it.
    testing::write_file(folder / kManifestFileName, text + " ");
    EXPECT_EQ(read_backup_manifest(folder, "alpha", kId).error(), kManifestTooLargeMessage);

    fs::remove(folder / kManifestFileName);
    EXPECT_FALSE(read_backup_manifest(folder, "alpha", kId));
    // A folder in place of the manifest gives the special-file message, not a parse fault.
    fs::create_directory(folder / kManifestFileName);
    EXPECT_EQ(read_backup_manifest(folder, "alpha", kId).error(), kSpecialFileMessage);
}

TEST(BackupId, IsSaveAndThirtyTwoLowerHexDigits) {
    EXPECT_TRUE(is_backup_id(kId));
    // Refused in turn: upper-case digits, 31 digits instead of 32, a capital in the prefix, and a
    // letter beyond f.
    EXPECT_FALSE(is_backup_id("save-0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(is_backup_id("save-0123456789abcdef0123456789abcde"));
    EXPECT_FALSE(is_backup_id("Save-0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(is_backup_id("save-0123456789abcdef0123456789abcdeg"));
}

}  // namespace
}  // namespace nolt::world_backup
