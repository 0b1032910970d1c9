/*
 * Builds mod JARs in memory and checks what the metadata reader records about them. Tests make
 * archive bytes with entry, fabric_jar and make_zip, send them through inspect and compare the
 * ModMetadata that comes back; the last one reads entries directly. Two marks are kept apart:
 * unreadable concerns the JAR itself, nested_incomplete a JAR inside it that was not read. Nested
 * reads draw on a NestedBudget, which a test passes in when it wants a part-spent one or needs to
 * see what is left.
 */
#include "mod_inspect/jar_metadata.hpp"

#include "fakeworld/adoptium_world.hpp"

#include <gtest/gtest.h>

namespace nolt::mod_inspect {
namespace {

using fakeworld::make_zip;
using fakeworld::ArchiveEntry;
using nlohmann::json;

ArchiveEntry entry(std::string name, std::string data) {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

std::string fabric_jar(const json& document, std::vector<ArchiveEntry> more = {}) {
    more.insert(more.begin(), entry("fabric.mod.json", document.dump()));
    return make_zip(more);
}

// Reads a top-level JAR held in memory the way a file is read.
ModMetadata inspect(const std::string& bytes, NestedBudget* budget = nullptr) {
    // A call without a budget gets a fresh one, so one case cannot use up the allowance of the
    // next.
    NestedBudget own;
    ModMetadata record;
    record.file = "mod.jar";
    auto archive = ZipReader::open(bytes);
    if (!archive) {
        record.unreadable = true;
        return record;
    }
    // The record is returned on failure too, so fields filled before it stay visible beside the
    // mark.
    if (!read_jar_metadata(*archive, record, budget ? *budget : own)) record.unreadable = true;
    return record;
}

TEST(JarMetadata, FabricFieldsFollowTheirRules) {
    const json document = {
        {"id", "sodium"},
        {"version", "0.5.11"},
        {"name", "Sodium"},
        {"depends", {{"fabricloader", ">=0.15.0"}, {"minecraft", {"1.21", "1.21.1"}}, {"Bad Key", "*"}, {"fabric-api", 7}}},
        {"breaks", {{"optifabric", "*"}, {"iris", "<1.7"}}},
        {"provides", {"sodium-api", "Bad", 3}},
        {"jars", json::array()},
    };
    const auto record = inspect(fabric_jar(document, {entry("META-INF/mods.toml", "modLoader=\"javafml\"")}));
    EXPECT_EQ(record.loaders, (std::vector<std::string>{"Fabric", "Forge"}));
    EXPECT_EQ(record.id, "sodium");
    EXPECT_EQ(record.version, "0.5.11");
    EXPECT_EQ(record.name, "Sodium");
    // Bad Key breaks the id rule and disappears. fabric-api stays although its range is the number
    // 7, but it has no entry in requirements, where only usable ranges go.
    EXPECT_EQ(record.required, (std::vector<std::string>{"fabric-api", "fabricloader", "minecraft"}));
    EXPECT_EQ(record.requirements, (std::map<std::string, std::vector<std::string>>{
                                       {"fabricloader", {">=0.15.0"}}, {"minecraft", {"1.21", "1.21.1"}}}));
    // Two versions are listed, so there is no single one to report here; requirements holds both.
    EXPECT_EQ(record.minecraft, std::nullopt);
    EXPECT_EQ(record.breaks, std::vector<std::string>{"optifabric"});
    EXPECT_EQ(record.provides, std::vector<std::string>{"sodium-api"});
    EXPECT_FALSE(record.nested);
    EXPECT_FALSE(record.unreadable);
    const auto reply = mod_metadata_json(record);
    std::vector<std::string> keys;
    for (const auto& [key, value] : reply.items()) keys.push_back(key);
    // Comparing vectors also fixes the order of the keys; a reply that sorted them would start
    // with breaks.
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "loaders", "id", "version", "provides", "required", "breaks", "minecraft",
                                              "nested", "unreadable", "name", "requirements", "nestedMods",
                                              "nestedIncomplete"}));
    EXPECT_EQ(reply["requirements"].dump(), R"({"fabricloader":[">=0.15.0"],"minecraft":["1.21","1.21.1"]})");
}

TEST(JarMetadata, TextsWithControlCharactersOrOverTheirLimitsReadAsNothing) {
    // Each text fails differently: 101 characters, a tab, and U+0085, a control character written
    // as the bytes C2 85, which a test for bytes below 0x20 alone would miss.
    const json document = {{"id", "ok"}, {"version", std::string(101, '1')}, {"name", "tab\there"},
                           {"depends", {{"minecraft", "1.21\xC2\x85"}}}};
    const auto record = inspect(fabric_jar(document));
    EXPECT_EQ(record.version, std::nullopt);
    EXPECT_EQ(record.name, std::nullopt);
    EXPECT_EQ(record.minecraft, std::nullopt);
    EXPECT_EQ(record.required, std::vector<std::string>{"minecraft"});
}

TEST(JarMetadata, AQuiltIdStandsInForAnUnusableFabricOneButTheJarStaysUnreadable) {
    const json quilt = {{"quilt_loader", {{"id", "lib"}, {"version", "2.0"}, {"metadata", {{"name", "Lib"}}}}}};
    // Capital is not a usable id, so the id and name come from the Quilt document, yet the bad
    // Fabric one still sets the mark.
    const auto record = inspect(fabric_jar({{"id", "Capital"}}, {entry("quilt.mod.json", quilt.dump())}));
    EXPECT_EQ(record.loaders, (std::vector<std::string>{"Fabric", "Quilt"}));
    EXPECT_EQ(record.id, "lib");
    EXPECT_EQ(record.name, "Lib");
    EXPECT_TRUE(record.unreadable);
}

TEST(JarMetadata, LoaderFormatsAreRecognisedByTheirFiles) {
    // The contents x and y are not valid TOML, so the paths alone decide. The result does not
    // follow archive order: NeoForge is written first and reported second.
    const auto neoforge = inspect(make_zip({entry("META-INF/neoforge.mods.toml", "x"), entry("META-INF/mods.toml", "y")}));
    EXPECT_EQ(neoforge.loaders, (std::vector<std::string>{"Forge", "NeoForge"}));
    EXPECT_FALSE(neoforge.unreadable);
    const auto none = inspect(make_zip({entry("a.class", "x")}));
    EXPECT_TRUE(none.loaders.empty());
}

TEST(JarMetadata, HostileJarsEndUnreadable) {
    std::vector<ArchiveEntry> crowd;
    for (int i = 0; i < 12'001; ++i) crowd.push_back(entry("c/" + std::to_string(i), ""));
    // Holds more than kMaxMetadataBytes but declares 20, so a limit checked only against the
    // declared size would let it through.
    auto lying = entry("fabric.mod.json", json{{"id", "liar"}, {"pad", std::string(kMaxMetadataBytes + 10, 'x')}}.dump());
    lying.declared_size = 20;
    const std::string good = fabric_jar({{"id", "fine"}});
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"12,001 entries", make_zip(crowd)},
        {"metadata over 128 KiB", fabric_jar({{"id", "big"}, {"pad", std::string(kMaxMetadataBytes, 'x')}})},
        {"metadata that is not JSON", make_zip({entry("fabric.mod.json", "{\"id\":")})},
        {"an entry larger than it says", make_zip({lying})},
        {"a truncated central directory", good.substr(0, good.size() - 10)},
        {"not a ZIP at all", "PK\x03\x04 nonsense"},
    };
    for (const auto& c : cases) EXPECT_TRUE(inspect(c.bytes).unreadable) << c.name;
    EXPECT_FALSE(inspect(good).unreadable);
}

TEST(JarMetadata, NestedJarsAreReadThreeLevelsDownAndNoDeeper) {
    // level4 inside level3 inside level2 inside level1 inside the top.
    std::string inner = fabric_jar({{"id", "level4"}});
    // Wraps from the inside out: the first pass puts level4 into level3, the last puts level2 into
    // level1, and top is wrapped around that below.
    for (int level = 3; level >= 1; --level) {
        inner = fabric_jar({{"id", "level" + std::to_string(level)}, {"jars", {{{"file", "META-INF/jars/inner.jar"}}}}},
                           {entry("META-INF/jars/inner.jar", inner)});
    }
    const auto top = inspect(fabric_jar({{"id", "top"}, {"jars", {{{"file", "META-INF/jars/inner.jar"}}}}},
                                        {entry("META-INF/jars/inner.jar", inner)}));
    ASSERT_EQ(top.nested_mods.size(), 1u);
    const auto& one = top.nested_mods[0];
    ASSERT_EQ(one.nested_mods.size(), 1u);
    const auto& two = one.nested_mods[0];
    ASSERT_EQ(two.nested_mods.size(), 1u);
    const auto& three = two.nested_mods[0];
    EXPECT_EQ(three.id, "level3");
    EXPECT_EQ(three.file, "mod.jar");
    EXPECT_TRUE(three.nested_mods.empty());
    // level3 is the last one opened. It lists level4, which stays unread, so its mark is set and
    // passes up through every JAR that contains it.
    EXPECT_TRUE(three.nested_incomplete);
    EXPECT_TRUE(two.nested_incomplete);
    EXPECT_TRUE(one.nested_incomplete);
    EXPECT_TRUE(top.nested_incomplete);
    EXPECT_TRUE(top.nested);
}

TEST(JarMetadata, NestedPathsAndBudgetsAreChecked) {
    const std::string inner = fabric_jar({{"id", "inner"}});
    struct Case {
        const char* name;
        json jars;
        bool complete;
    };
    // Every case uses an archive with inner.jar and text.jar, so gone.jar is missing and text.jar
    // is there but is not a ZIP.
    const Case cases[] = {
        {"a plain path", {{{"file", "META-INF/jars/inner.jar"}}}, true},
        {"upper-case .JAR", {{{"file", "META-INF/jars/inner.JAR"}}}, false},
        {"a parent-folder piece", {{{"file", "META-INF/../inner.jar"}}}, false},
        {"absent from the archive", {{{"file", "META-INF/jars/gone.jar"}}}, false},
        {"no file text", {{{"file", 3}}}, false},
        {"not a ZIP inside", {{{"file", "META-INF/jars/text.jar"}}}, false},
    };
    for (const auto& c : cases) {
        const auto record = inspect(fabric_jar({{"id", "outer"}, {"jars", c.jars}},
                                               {entry("META-INF/jars/inner.jar", inner), entry("META-INF/jars/text.jar", "plain")}));
        EXPECT_EQ(!record.nested_incomplete, c.complete) << c.name;
        EXPECT_FALSE(record.unreadable) << c.name;
    }

    NestedBudget spent;
    spent.reads = kNestedReadsPerRequest;
    EXPECT_TRUE(inspect(fabric_jar({{"id", "o"}, {"jars", {{{"file", "META-INF/jars/inner.jar"}}}}},
                                   {entry("META-INF/jars/inner.jar", inner)}),
                        &spent)
                    .nested_incomplete);
    NestedBudget small;
    small.bytes_left = inner.size() - 1;
    const auto record = inspect(fabric_jar({{"id", "o"}, {"jars", {{{"file", "META-INF/jars/inner.jar"}}}}},
                                           {entry("META-INF/jars/inner.jar", inner)}),
                                &small);
    EXPECT_TRUE(record.nested_incomplete);
    // The refused JAR is counted as a read but takes nothing from the byte allowance, which is one
    // byte too small for it.
    EXPECT_EQ(small.reads, 1);
    EXPECT_EQ(small.bytes_left, inner.size() - 1);
}

TEST(JarMetadata, ACappedEntryReadsWhatIsThereAndNothingOverTheLimit) {
    const std::string jar = make_zip({entry("a.txt", "12345"), entry("dir/", "")});
    auto archive = ZipReader::open(jar);
    ASSERT_TRUE(archive) << archive.error();
    // There are three outcomes: text, an error, or success holding nullopt when the entry is
    // absent. The limit is inclusive: 5 bytes fit in 5, and with 4 the read fails instead of being
    // cut.
    EXPECT_EQ(*read_archive_entry_capped(*archive, "a.txt", 5), "12345");
    EXPECT_FALSE(read_archive_entry_capped(*archive, "a.txt", 4));
    EXPECT_EQ(*read_archive_entry_capped(*archive, "b.txt", 5), std::nullopt);
    // A folder entry exists, so it is an error and not an absence.
    EXPECT_FALSE(read_archive_entry_capped(*archive, "dir/", 5));
}

}  // namespace
}  // namespace nolt::mod_inspect
