/*
 * Tests the rules that turn a Fabric or Quilt loader profile into a list of jars, from the text
 * rules for versions, digests and Maven paths up to whole profiles. The refusal tests start from
 * an accepted profile, alter a fresh copy for each case and compare the exact Polish message, so a
 * reworded message or a changed order of checks can fail them. Fabric cases build on a recorded
 * profile read from a fixture folder, while Quilt cases build theirs in code. Both address
 * libraries by index, so the order of the entries matters.
 */
#include "core/digest.hpp"
#include "core/json.hpp"
#include "fabric/fabric.hpp"
#include "loader/profile_rules.hpp"
#include "loader/sha256.hpp"
#include "quilt/quilt.hpp"
#include "support/real_fixtures.hpp"
#include "support/temp_folder.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace nolt::loader {
namespace {

using Json = nlohmann::json;

// The Fabric tests rely on this fixture holding game 1.20.1, loader 0.15.11 and eight libraries in
// a fixed order.
constexpr const char* kRealProfile = "profile_fabric-loader-0.15.11-1.20.1.installer-written.json";
// The final slash is part of the accepted value: the Fabric rules refuse the same address without
// it.
const std::string kFabricMaven = "https://maven.fabricmc.net/";
const std::string kQuiltMaven = "https://maven.quiltmc.org/repository/release/";
const std::string kCentral = "https://repo.maven.apache.org/maven2/";

// A version is exactly three groups of digits within 32 bytes in total. Leading zeros pass, so the
// rule looks at the shape of the text and not at its numeric value. In the long cases ".2.3" adds
// 4 bytes, so 28 ones reach the limit and 29 exceed it.
TEST(LoaderVersionRule, ThreeDigitGroups) {
    const struct {
        std::string text;
        bool expected;
    } cases[] = {
        {"0.16.9", true},        {"0.15.11", true},      {"00.01.002", true},   {"0.16", false},
        {"1.2.3.4", false},      {"0.16.9-beta", false}, {"1..2", false},       {"", false},
        {".1.2", false},         {"1.2.", false},        {"a.b.c", false},      {"1.2.3+x", false},
        {std::string(30, '1') + ".2.3", false},  // 34 bytes
        {std::string(28, '1') + ".2.3", true},   // 32 bytes
        {std::string(29, '1') + ".2.3", false},  // 33 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(is_loader_version(c.text), c.expected) << c.text;
}

TEST(Sha256Text, RuleAndDigest) {
    EXPECT_TRUE(is_sha256_hex(std::string(64, 'a')));
    // Upper-case digits pass too; the profile parser later lowers them in its plan.
    EXPECT_TRUE(is_sha256_hex(std::string(64, 'F')));
    EXPECT_FALSE(is_sha256_hex(std::string(63, 'a')));
    EXPECT_FALSE(is_sha256_hex(std::string(65, 'a')));
    EXPECT_FALSE(is_sha256_hex(std::string(63, 'a') + "g"));
    // An absent digest is not a valid one. A library may still come without a digest, so the
    // caller has to tell "absent" from "malformed" itself.
    EXPECT_FALSE(is_sha256_hex(std::nullopt));
    // Published digests of "abc" and of empty input pin both the algorithm and the lower-case
    // output.
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Dots in the group become folders, while dots in the artifact and version stay as they are. A
// coordinate needs exactly three parts, so a classifier is refused. Pieces that are empty, climb
// out with "..", contain a slash or end in a dot are refused as well, and so is "con", a reserved
// device name on Windows. The last case makes a file name of 100 + 1 + 100 + 4 = 205 bytes and
// gets the path message instead of the name message.
TEST(MavenJarPath, CoordinatesToPaths) {
    const struct {
        std::string coordinate;
        std::string expected;  // a path, or the message
    } cases[] = {
        {"org.ow2.asm:asm:9.6", "org/ow2/asm/asm/9.6/asm-9.6.jar"},
        {"net.fabricmc:sponge-mixin:0.13.3+mixin.0.8.5",
         "net/fabricmc/sponge-mixin/0.13.3+mixin.0.8.5/sponge-mixin-0.13.3+mixin.0.8.5.jar"},
        {"net.fabricmc:intermediary:1.20.1:v2", "Nieprawidłowa nazwa biblioteki Fabric."},
        {"org..ow2:asm:9.6", "Nieprawidłowa nazwa biblioteki Fabric."},
        {"org.ow2.asm:asm", "Nieprawidłowa nazwa biblioteki Fabric."},
        {":asm:9.6", "Nieprawidłowa nazwa biblioteki Fabric."},
        {"org.ow2:..:9.6", "Nieprawidłowa nazwa biblioteki Fabric."},
        {"org/ow2:asm:9.6", "Nieprawidłowa nazwa biblioteki Fabric."},
        {"org.ow2:asm:9.6.", "Nieprawidłowa nazwa biblioteki Fabric."},
        {"org.con:asm:9.6", "Nieprawidłowa nazwa biblioteki Fabric."},
        // Each piece is a safe segment, but the file name grows past 180 bytes.
        {"g:" + std::string(100, 'a') + ":" + std::string(100, '1'), "Nieprawidłowa ścieżka biblioteki."},
    };
    for (const auto& c : cases) {
        auto path = maven_jar_path(fabric_spec(), c.coordinate);
        // `expected` holds either a path or a message, so a case that succeeds when it should fail
        // shows the path it produced.
        EXPECT_EQ(path ? *path : path.error(), c.expected) << c.coordinate;
    }
    EXPECT_EQ(maven_jar_path(quilt_spec(), "a:b").error(), "Nieprawidłowa nazwa biblioteki Quilt.");

    // The whole path is capped at 512 bytes even when every segment is short.
    std::string group;
    while (group.size() < 500) group += "abcdefghij.";
    // The loop stops after 46 rounds of 11 bytes, at 506, with a dot at the end. Without this
    // letter the group would end in an empty piece and be refused for its name, never reaching the
    // length check.
    group += "k";
    // The group now has 507 bytes and "/a/1/a-1.jar" adds 12, giving 519 against the cap of 512.
    EXPECT_EQ(maven_jar_path(fabric_spec(), group + ":a:1").error(), "Nieprawidłowa ścieżka biblioteki.");
}

// Returns null JSON when parsing fails. ASSERT macros need a function returning void, so the
// failure is recorded here with EXPECT and the calling test carries on.
Json real_fabric_profile(const std::filesystem::path& folder) {
    auto parsed = json::parse(nolt::testing::read_file(folder / kRealProfile));
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? *parsed : Json();
}

TEST(FabricProfile, AcceptsTheRealProfile) {
    NOLT_REAL_FIXTURES_OR_SKIP(folder, "fabric", kRealProfile);
    auto plan = fabric::parse_fabric_profile(real_fabric_profile(folder), "1.20.1", "0.15.11");
    ASSERT_TRUE(plan) << plan.error();
    // Must stop the test on a mismatch, because the lines below index the plan up to 7.
    ASSERT_EQ(plan->size(), 8u);
    // The plan keeps the order of the profile's list, and the Maven coordinate has already become
    // a path.
    EXPECT_EQ((*plan)[0], (LoaderLibrary{123598, "org/ow2/asm/asm/9.6/asm-9.6.jar",
                                         "3c6fac2424db3d4a853b669f4e3d1d9c3c552235e19a319673f887083c2303a1",
                                         kFabricMaven}));
    EXPECT_EQ((*plan)[5].path, "net/fabricmc/sponge-mixin/0.13.3+mixin.0.8.5/sponge-mixin-0.13.3+mixin.0.8.5.jar");
    // The intermediary entry has neither size nor digest. Both stay empty in the plan rather than
    // causing a refusal, so code using the plan must cope with their absence.
    EXPECT_EQ((*plan)[6], (LoaderLibrary{std::nullopt, "net/fabricmc/intermediary/1.20.1/intermediary-1.20.1.jar",
                                         std::nullopt, kFabricMaven}));
    EXPECT_EQ((*plan)[7].path, "net/fabricmc/fabric-loader/0.15.11/fabric-loader-0.15.11.jar");
}

// Each case breaks the accepted profile in one respect, and the expected text shows which check
// caught it. An entry that is not an object is reported as a bad source, not as a missing name.
TEST(FabricProfile, RefusesTamperedCopiesOfTheRealProfile) {
    NOLT_REAL_FIXTURES_OR_SKIP(folder, "fabric", kRealProfile);
    const Json real = real_fabric_profile(folder);
    const std::string kNotForVersion = "Profil Fabric nie pasuje do wybranej wersji.";
    const std::string kList = "Nieprawidłowa lista bibliotek Fabric.";
    const std::string kSource = "Odrzucono nieoficjalne źródło biblioteki Fabric.";
    const std::string kSha = "Nieprawidłowa suma SHA-256 Fabric.";
    const std::string kSize = "Nieprawidłowy rozmiar biblioteki.";
    const std::string kName = "Nieprawidłowa nazwa biblioteki Fabric.";
    const std::string kRequired = "Brak Fabric Loader lub mapowań intermediary.";
    // The explicit `Json&` return type is needed: a deduced type would be a copy, and the edits
    // would never reach the profile. Index 0 is asm, 6 is intermediary and 7 is the loader itself.
    auto lib = [](Json& p, std::size_t i) -> Json& { return p["libraries"][i]; };
    // A key that is present but null counts as malformed, unlike a missing one: null `sha256` is
    // refused although the field is optional. Sizes must be JSON integers, so even 1.0 fails.
    // Duplicates are found regardless of letter case, so "ORG.ow2.asm:ASM:9.6" collides with entry
    // 0.
    const struct {
        const char* what;
        std::function<void(Json&)> tamper;
        std::string expected;
    } cases[] = {
        {"another id", [](Json& p) { p["id"] = "fabric-loader-0.15.11-1.20.2"; }, kNotForVersion},
        {"no id", [](Json& p) { p.erase("id"); }, kNotForVersion},
        {"another game", [](Json& p) { p["inheritsFrom"] = "1.20.2"; }, kNotForVersion},
        {"another main class", [](Json& p) { p["mainClass"] = "net.minecraft.client.main.Main"; }, kNotForVersion},
        {"a snapshot", [](Json& p) { p["type"] = "snapshot"; }, kNotForVersion},
        {"no type", [](Json& p) { p.erase("type"); }, kNotForVersion},
        {"null type", [](Json& p) { p["type"] = nullptr; }, kNotForVersion},
        {"not an object", [](Json& p) { p = Json::array({p}); }, kNotForVersion},
        {"no libraries", [](Json& p) { p.erase("libraries"); }, kList},
        {"empty libraries", [](Json& p) { p["libraries"] = Json::array(); }, kList},
        {"libraries an object", [](Json& p) { p["libraries"] = Json::object(); }, kList},
        {"65 libraries",
         [](Json& p) {
             // Adds 57 entries to the original eight. The counter gives each a distinct name, so
             // the list length is the only thing wrong and the duplicate check has nothing to
             // find.
             for (int i = 0; p["libraries"].size() < 65; ++i) {
                 p["libraries"].push_back({{"name", "x.y:extra:" + std::to_string(i) + ".0"}, {"url", "https://maven.fabricmc.net/"}});
             }
         },
         kList},
        {"http url", [&](Json& p) { lib(p, 2)["url"] = "http://maven.fabricmc.net/"; }, kSource},
        {"url without final slash", [&](Json& p) { lib(p, 2)["url"] = "https://maven.fabricmc.net"; }, kSource},
        {"url with another path", [&](Json& p) { lib(p, 2)["url"] = "https://maven.fabricmc.net/maven/"; }, kSource},
        {"url of another host", [&](Json& p) { lib(p, 7)["url"] = "https://maven.evil.example/"; }, kSource},
        {"url of Maven Central", [&](Json& p) { lib(p, 0)["url"] = "https://repo.maven.apache.org/maven2/"; }, kSource},
        {"url upper-case", [&](Json& p) { lib(p, 0)["url"] = "https://MAVEN.fabricmc.net/"; }, kSource},
        {"no url", [&](Json& p) { lib(p, 1).erase("url"); }, kSource},
        {"library not an object", [&](Json& p) { lib(p, 1) = "org.ow2.asm:asm:9.6"; }, kSource},
        {"no name", [&](Json& p) { lib(p, 1).erase("name"); }, "Brakuje nazwy biblioteki."},
        {"name a number", [&](Json& p) { lib(p, 1)["name"] = 7; }, "Brakuje nazwy biblioteki."},
        {"classifier", [&](Json& p) { lib(p, 6)["name"] = "net.fabricmc:intermediary:1.20.1:v2"; }, kName},
        {"empty group piece", [&](Json& p) { lib(p, 0)["name"] = "org..ow2:asm:9.6"; }, kName},
        {"path climbing out", [&](Json& p) { lib(p, 0)["name"] = "org.ow2:..:9.6"; }, kName},
        {"repeated in another case", [&](Json& p) { lib(p, 1)["name"] = "ORG.ow2.asm:ASM:9.6"; }, "Powtórzona biblioteka."},
        {"63 digit sha256", [&](Json& p) { lib(p, 0)["sha256"] = std::string(63, 'a'); }, kSha},
        {"null sha256", [&](Json& p) { lib(p, 0)["sha256"] = nullptr; }, kSha},
        {"sha256 a number", [&](Json& p) { lib(p, 0)["sha256"] = 5; }, kSha},
        {"size 0", [&](Json& p) { lib(p, 0)["size"] = 0; }, kSize},
        {"size -1", [&](Json& p) { lib(p, 0)["size"] = -1; }, kSize},
        {"size 1.5", [&](Json& p) { lib(p, 0)["size"] = 1.5; }, kSize},
        {"size 1.0", [&](Json& p) { lib(p, 0)["size"] = 1.0; }, kSize},
        {"size as text", [&](Json& p) { lib(p, 0)["size"] = "123598"; }, kSize},
        {"size 64 MiB + 1", [&](Json& p) { lib(p, 0)["size"] = 67108865; }, kSize},
        {"no intermediary", [](Json& p) { p["libraries"].erase(6); }, kRequired},
        {"no loader", [](Json& p) { p["libraries"].erase(7); }, kRequired},
        {"loader of another version", [&](Json& p) { lib(p, 7)["name"] = "net.fabricmc:fabric-loader:0.15.10"; }, kRequired},
        {"mappings of another game", [&](Json& p) { lib(p, 6)["name"] = "net.fabricmc:intermediary:1.20"; }, kRequired},
        {"quilt mappings", [&](Json& p) { lib(p, 6)["name"] = "org.quiltmc:hashed:1.20.1"; }, kRequired},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps one change from leaking into the next.
        Json tampered = real;
        c.tamper(tampered);
        auto plan = fabric::parse_fabric_profile(tampered, "1.20.1", "0.15.11");
        // Ends the whole test at the first profile wrongly accepted, since reading `error()` from
        // a successful result would be meaningless.
        ASSERT_FALSE(plan) << c.what;
        EXPECT_EQ(plan.error(), c.expected) << c.what;
    }
}

// Counterpart of the refusals above: values exactly on each limit must pass, which catches a
// comparison that is off by one.
TEST(FabricProfile, AcceptsTheEdgesOfItsRanges) {
    NOLT_REAL_FIXTURES_OR_SKIP(folder, "fabric", kRealProfile);
    Json profile = real_fabric_profile(folder);
    // The digest of entry 0 in upper case; the plan must return it in lower case.
    profile["libraries"][0]["sha256"] = "3C6FAC2424DB3D4A853B669F4E3D1D9C3C552235E19A319673F887083C2303A1";
    // 64 * 1024 * 1024, the largest size allowed; one byte more is refused above.
    profile["libraries"][1]["size"] = 67108864;
    profile["libraries"][2]["size"] = 1;
    // Unknown keys in a library entry are ignored.
    profile["libraries"][3]["extra"] = {{"anything", true}};
    // Fills the list from 8 to 64 entries, the longest accepted.
    for (int i = 0; profile["libraries"].size() < 64; ++i) {
        profile["libraries"].push_back({{"name", "x.y:extra:" + std::to_string(i) + ".0"}, {"url", kFabricMaven}});
    }
    auto plan = fabric::parse_fabric_profile(profile, "1.20.1", "0.15.11");
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->size(), 64u);
    EXPECT_EQ((*plan)[0].sha256, "3c6fac2424db3d4a853b669f4e3d1d9c3c552235e19a319673f887083c2303a1");
    EXPECT_EQ((*plan)[1].size, 67108864u);
    EXPECT_EQ((*plan)[2].size, 1u);
}

TEST(FabricProfile, ChecksTheAskedVersions) {
    NOLT_REAL_FIXTURES_OR_SKIP(folder, "fabric", kRealProfile);
    const Json profile = real_fabric_profile(folder);
    const std::string kNotForVersion = "Profil Fabric nie pasuje do wybranej wersji.";
    // The profile is untouched here; only the requested game, and then the requested loader,
    // disagrees with it.
    EXPECT_EQ(fabric::parse_fabric_profile(profile, "1.20.2", "0.15.11").error(), kNotForVersion);
    EXPECT_EQ(fabric::parse_fabric_profile(profile, "1.20.1", "0.15.12").error(), kNotForVersion);
    // A version the launcher does not support is refused even when the profile agrees.
    Json old = profile;
    // Both `id` and `inheritsFrom` must change, or the mismatch with the requested game would
    // explain the refusal. The list still holds mappings for 1.20.1, which would give the
    // missing-mappings text, so the expected message also shows that the version check comes
    // first.
    old["id"] = "fabric-loader-0.15.11-1.19.4";
    old["inheritsFrom"] = "1.19.4";
    EXPECT_EQ(fabric::parse_fabric_profile(old, "1.19.4", "0.15.11").error(), kNotForVersion);
}

// The smallest profile the Quilt tests start from, with no `type`, sizes or digests. Cases replace
// or erase entry 0, the mappings, and entry 3, the loader, so keep these positions when editing
// the list.
Json quilt_profile() {
    return Json{{"id", "quilt-loader-0.26.4-1.21.1"},
                {"inheritsFrom", "1.21.1"},
                {"mainClass", "org.quiltmc.loader.impl.launch.knot.KnotClient"},
                {"libraries",
                 Json::array({{{"name", "org.quiltmc:hashed:1.21.1"}, {"url", kQuiltMaven}},
                              {{"name", "net.fabricmc:sponge-mixin:0.15.3+mixin.0.8.7"}, {"url", kFabricMaven}},
                              {{"name", "org.ow2.asm:asm:9.7"}, {"url", kCentral}},
                              {{"name", "org.quiltmc:quilt-loader:0.26.4"}, {"url", kQuiltMaven}}})}};
}

// Quilt is looser than Fabric in two ways: `type` may be missing or null, and the mappings may be
// hashed, intermediary or both.
TEST(QuiltProfile, AcceptsItsOwnRules) {
    const struct {
        const char* what;
        std::function<void(Json&)> change;
    } cases[] = {
        {"no type", [](Json&) {}},
        {"null type", [](Json& p) { p["type"] = nullptr; }},
        {"release type", [](Json& p) { p["type"] = "release"; }},
        {"intermediary instead of hashed",
         [](Json& p) { p["libraries"][0] = {{"name", "net.fabricmc:intermediary:1.21.1"}, {"url", kFabricMaven}}; }},
        {"both mappings",
         [](Json& p) { p["libraries"].push_back({{"name", "net.fabricmc:intermediary:1.21.1"}, {"url", kFabricMaven}}); }},
    };
    for (const auto& c : cases) {
        Json profile = quilt_profile();
        c.change(profile);
        auto plan = quilt::parse_quilt_profile(profile, "1.21.1", "0.26.4");
        ASSERT_TRUE(plan) << c.what << ": " << plan.error();
        // Compared with the changed profile, not with a fixed count: "both mappings" has five
        // entries and all five must reach the plan.
        EXPECT_EQ(plan->size(), profile["libraries"].size());
    }
    auto plan = quilt::parse_quilt_profile(quilt_profile(), "1.21.1", "0.26.4");
    ASSERT_TRUE(plan);
    // Each jar comes from the repository its library names.
    EXPECT_EQ((*plan)[0].source, kQuiltMaven);
    EXPECT_EQ((*plan)[1].source, kFabricMaven);
    // Maven Central is a permitted source for Quilt, while the Fabric rules refuse it.
    EXPECT_EQ((*plan)[2].source, kCentral);
}

// The same kinds of refusal as for Fabric, but worded for Quilt. A `type` that is present and not
// null must still be "release". Removing hashed, the only mappings in the base profile, gives a
// message that mentions intermediary alone, although either kind would satisfy the rule.
TEST(QuiltProfile, RefusesWithQuiltTexts) {
    const struct {
        const char* what;
        std::function<void(Json&)> tamper;
        std::string expected;
    } cases[] = {
        {"snapshot type", [](Json& p) { p["type"] = "snapshot"; }, "Profil Quilt nie pasuje do wybranej wersji."},
        {"type a number", [](Json& p) { p["type"] = 1; }, "Profil Quilt nie pasuje do wybranej wersji."},
        {"fabric id", [](Json& p) { p["id"] = "fabric-loader-0.26.4-1.21.1"; }, "Profil Quilt nie pasuje do wybranej wersji."},
        {"fabric main class", [](Json& p) { p["mainClass"] = "net.fabricmc.loader.impl.launch.knot.KnotClient"; },
         "Profil Quilt nie pasuje do wybranej wersji."},
        {"snapshot repository", [](Json& p) { p["libraries"][0]["url"] = "https://maven.quiltmc.org/repository/snapshot/"; },
         "Odrzucono nieoficjalne źródło biblioteki Quilt."},
        {"empty list", [](Json& p) { p["libraries"] = Json::array(); }, "Nieprawidłowa lista bibliotek Quilt."},
        {"bad sha256", [](Json& p) { p["libraries"][0]["sha256"] = "x"; }, "Nieprawidłowa suma SHA-256 Quilt."},
        {"no mappings", [](Json& p) { p["libraries"].erase(0); }, "Brak Quilt Loader lub mapowań intermediary."},
        {"no loader", [](Json& p) { p["libraries"].erase(3); }, "Brak Quilt Loader lub mapowań intermediary."},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so erasing an entry never shifts the indexes of a later case.
        Json tampered = quilt_profile();
        c.tamper(tampered);
        auto plan = quilt::parse_quilt_profile(tampered, "1.21.1", "0.26.4");
        ASSERT_FALSE(plan) << c.what;
        EXPECT_EQ(plan.error(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace nolt::loader
