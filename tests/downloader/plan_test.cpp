/*
 * Checks how library rules are evaluated and how a version document and an asset index become a
 * list of download tasks. Small builders produce a minimal document that plans successfully; most
 * tests then spoil one part of it and compare the exact error, which also pins the order of the
 * checks. The last tests use whole documents: a generated world compared task by task, and real
 * fixtures compared with a separate, simpler count. Those fixture tests are skipped when the
 * folder is absent.
 */
#include "downloader/metadata.hpp"
#include "downloader/plan.hpp"
#include "fakeworld/mojang_world.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace nolt::downloader {
namespace {

using nlohmann::json;

// The character must be a lowercase hex digit for the result to pass as a SHA-1.
std::string sha(char c) { return std::string(40, c); }

// The URL is built from the same path, so the two agree until a test changes one of them.
json artifact(const std::string& path, char hash = 'b', std::uint64_t size = 10) {
    return {{"path", path}, {"sha1", sha(hash)}, {"size", size}, {"url", "https://libraries.minecraft.net/" + path}};
}

// Null leaves the rules key out, which allows the library. An empty array is kept as a key and
// excludes it.
json library(const std::string& path, json rules = nullptr) {
    json lib = {{"downloads", {{"artifact", artifact(path)}}}};
    if (!rules.is_null()) lib["rules"] = std::move(rules);
    return lib;
}

// On its own this plans to a single task, the 100-byte client jar, whose URL carries the same hash
// as its sha1 field. It has no logging section, which the plan accepts. Passing {lib} as the
// argument makes an array of one library.
json base_document(json libraries = json::array()) {
    return {{"id", "1.21.4"},
            {"downloads",
             {{"client",
               {{"sha1", sha('c')}, {"size", 100}, {"url", "https://piston-data.mojang.com/v1/objects/" + sha('c') + "/client.jar"}}}}},
            {"libraries", std::move(libraries)}};
}

json index_of(json objects = json::object()) { return {{"objects", std::move(objects)}}; }

// The version here has to equal the id in base_document(), or the plan is refused before the part
// under test matters.
Result<std::vector<DownloadTask>> plan(const json& doc, const json& index = index_of()) {
    return build_vanilla_plan("1.21.4", doc, index, platform::kWindowsX64);
}

// Without an os object the rule applies to every system.
json rule(const char* action, json os = nullptr) {
    json r = {{"action", action}};
    if (!os.is_null()) r["os"] = std::move(os);
    return r;
}

// Rules are read in order and the last one that applies decides; if none applies, the library is
// excluded. For "allow then disallow windows" the first rule gives true and the second turns it to
// false. For "windows x86" nothing applies on x64, so the answer is false. Features and os
// versions are errors even on a rule that would not apply, and os details of the wrong type are
// ignored.
TEST(LibraryRules, Table) {
    struct Case {
        const char* name;
        json entry;
        std::optional<bool> allowed;  // nothing: an error
        const char* error = "";
    };
    const std::vector<Case> cases = {
        {"no rules", json::object(), true},
        {"not an object", json(3), true},
        {"empty rules", {{"rules", json::array()}}, false},
        {"rules not an array", {{"rules", json::object()}}, std::nullopt, "Nieobsługiwane reguły biblioteki."},
        {"allow", {{"rules", {rule("allow")}}}, true},
        {"allow then disallow other os", {{"rules", {rule("allow"), rule("disallow", {{"name", "osx"}})}}}, true},
        {"allow then disallow windows", {{"rules", {rule("allow"), rule("disallow", {{"name", "windows"}})}}}, false},
        {"windows x86", {{"rules", {rule("allow", {{"name", "windows"}, {"arch", "x86"}})}}}, false},
        {"windows x86_64", {{"rules", {rule("allow", {{"name", "windows"}, {"arch", "x86_64"}})}}}, true},
        {"windows amd64", {{"rules", {rule("allow", {{"name", "windows"}, {"arch", "amd64"}})}}}, true},
        {"name not a string", {{"rules", {rule("allow", {{"name", 7}})}}}, true},
        {"os not an object", {{"rules", {rule("allow", "windows")}}}, true},
        {"linux only", {{"rules", {rule("allow", {{"name", "linux"}})}}}, false},
        {"unknown action", {{"rules", {rule("maybe")}}}, std::nullopt, "Nieobsługiwana reguła biblioteki."},
        {"missing action", {{"rules", {json::object()}}}, std::nullopt, "Brakuje pola action w metadanych."},
        {"features anywhere",
         {{"rules", {rule("allow"), {{"action", "disallow"}, {"features", {{"is_demo_user", true}}}}}}},
         std::nullopt,
         "Nieobsługiwane reguły funkcji biblioteki."},
        {"os version on a rule that does not apply",
         {{"rules", {rule("allow"), rule("disallow", {{"name", "osx"}, {"version", "^10"}})}}},
         std::nullopt,
         "Nieobsługiwana reguła systemu."},
    };
    for (const Case& c : cases) {
        auto result = evaluate_library_rules(c.entry, platform::kWindowsX64);
        // This asks whether an answer is expected at all, not whether it is true: an expected
        // false also takes this branch.
        if (c.allowed) {
            ASSERT_TRUE(result) << c.name << ": " << result.error();
            EXPECT_EQ(*result, *c.allowed) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), c.error) << c.name;
        }
    }
}

// The rules are evaluated before natives are looked at. The entry for osx only is dropped on
// Windows together with its natives, while the same path without rules is kept and makes the plan
// fail.
TEST(VanillaPlan, NativesOnlyRefusedOnAllowedEntries) {
    json excluded = library("a/b/1/b-1.jar", {rule("allow", {{"name", "osx"}})});
    excluded["natives"] = {{"osx", "natives-osx"}};
    EXPECT_TRUE(plan(base_document({excluded})));
    json allowed = library("a/b/1/b-1.jar");
    allowed["natives"] = {{"windows", "natives-windows"}};
    EXPECT_EQ(plan(base_document({allowed})).error(),
              "Ta wersja używa jeszcze nieobsługiwanego formatu bibliotek natywnych.");
}

TEST(VanillaPlan, LibraryLimitCountsExcludedEntries) {
    // One real library is padded to exactly kMaxLibraries with entries whose empty rules exclude
    // them, so only a count of all entries reaches the limit.
    json libs = json::array();
    libs.push_back(library("a/b/1/b-1.jar"));
    while (libs.size() < kMaxLibraries) libs.push_back(json{{"rules", json::array()}});
    EXPECT_TRUE(plan(base_document(libs)));
    // The 501st entry fails before any rule is read, even a broken one.
    libs.push_back(json{{"rules", "broken"}});
    EXPECT_EQ(plan(base_document(libs)).error(), "Za dużo bibliotek.");
}

TEST(VanillaPlan, LibraryPathsAndUrls) {
    // In turn: a wrong extension, a parent segment, backslashes, an empty segment, a reserved
    // Windows device name and an absolute path. The URL still belongs to x.jar, so it no longer
    // fits either, yet the path error is the one reported.
    for (const char* bad : {"a/b/1/b-1.zip", "a/../b-1.jar", "a\\b\\b-1.jar", "a//b-1.jar", "a/CON.jar", "/a/b.jar"}) {
        json lib = library("x.jar");
        lib["downloads"]["artifact"]["path"] = bad;
        EXPECT_EQ(plan(base_document({lib})).error(), "Nieprawidłowa ścieżka biblioteki.") << bad;
    }
    // Each URL differs from the expected one in a single detail: letter case in the path, a
    // trailing slash, letter case in the host, or the scheme. The match is therefore exact, with
    // no normalising.
    for (const char* url : {"https://libraries.minecraft.net/a/B/1/b-1.jar", "https://libraries.minecraft.net/a/b/1/b-1.jar/",
                            "https://Libraries.minecraft.net/a/b/1/b-1.jar", "http://libraries.minecraft.net/a/b/1/b-1.jar"}) {
        json lib = library("a/b/1/b-1.jar");
        lib["downloads"]["artifact"]["url"] = url;
        EXPECT_EQ(plan(base_document({lib})).error(), "Odrzucono adres lub ścieżkę spoza oficjalnego źródła.") << url;
    }
    // A library without rules is allowed, so it must have an artifact; its absence shows up as the
    // missing path.
    json no_artifact = {{"downloads", json::object()}};
    EXPECT_EQ(plan(base_document({no_artifact})).error(), "Brakuje pola path w metadanych.");
}

TEST(VanillaPlan, DocumentLevelChecks) {
    EXPECT_EQ(build_vanilla_plan("1.19.4", base_document(), index_of(), platform::kWindowsX64).error(), "Nieobsługiwana wersja gry.");
    json other_id = base_document();
    // This id differs from the requested 1.21.4, and the mismatch shares its message with an
    // unsupported version.
    other_id["id"] = "1.21.5";
    EXPECT_EQ(plan(other_id).error(), "Nieobsługiwana wersja gry.");
    json no_client = base_document();
    // A missing parent object is reported through a field looked up inside it, here sha1.
    no_client.erase("downloads");
    EXPECT_EQ(plan(no_client).error(), "Brakuje pola sha1 w metadanych.");
    json no_libraries = base_document();
    no_libraries.erase("libraries");
    EXPECT_EQ(plan(no_libraries).error(), "Brak listy bibliotek.");
    EXPECT_EQ(plan(base_document(), json::object()).error(), "Brak indeksu zasobów.");
    json bad_log = base_document();
    // Only the id is given, so the name has to be checked before the hash, size and URL; otherwise
    // a missing field would be reported instead.
    bad_log["logging"] = {{"client", {{"file", {{"id", "../x.xml"}}}}}};
    EXPECT_EQ(plan(bad_log).error(), "Nieprawidłowa nazwa obiektu.");
}

// Objects are identified by hash. Two names with the same hash and size become one download, while
// the same hash with sizes 5 and 6 cannot describe one file and is a conflict.
TEST(VanillaPlan, AssetObjectsDeduplicateAndConflict) {
    json same = {{"a", {{"hash", sha('d')}, {"size", 5}}}, {"b", {{"hash", sha('d')}, {"size", 5}}}};
    auto tasks = plan(base_document(), index_of(same));
    ASSERT_TRUE(tasks) << tasks.error();
    EXPECT_EQ(tasks->size(), 2u);  // the client jar and one object

    json conflict = {{"a", {{"hash", sha('d')}, {"size", 5}}}, {"b", {{"hash", sha('d')}, {"size", 6}}}};
    EXPECT_EQ(plan(base_document(), index_of(conflict)).error(), "Konflikt plików w metadanych.");

    json too_many = json::object();
    // The loop bound is inclusive, which gives one object too many. The values are plain zeros
    // rather than objects, so the limit must be checked before the entries are read.
    for (std::size_t i = 0; i <= kMaxAssetObjects; ++i) too_many[std::to_string(i)] = 0;
    EXPECT_EQ(plan(base_document(), index_of(too_many)).error(), "Za dużo zasobów.");
}

// The client jar counts towards the limit, so the assets get kMaxPlanBytes minus 100. With that
// the total is exactly the limit and passes; one more byte fails.
TEST(VanillaPlan, FiveGibLimitIsInclusive) {
    const std::uint64_t jar = 100;
    auto with_assets = [](std::uint64_t remaining) {
        json objects = json::object();
        for (int i = 0; remaining > 0; ++i) {
            // No single file may exceed kMaxFileSize, so the total is spread over full-size
            // objects and one remainder.
            const std::uint64_t size = std::min<std::uint64_t>(remaining, kMaxFileSize);
            // The hash must be different for each object or they would be merged and the total
            // would shrink. The last two hex digits encode i, for example "11" for 17, which works
            // for i below 256.
            const std::string hash = std::string(38, 'd') + "0123456789abcdef"[i / 16] + "0123456789abcdef"[i % 16];
            objects[hash] = {{"hash", hash}, {"size", size}};
            remaining -= size;
        }
        return index_of(objects);
    };
    EXPECT_TRUE(plan(base_document(), with_assets(kMaxPlanBytes - jar)));
    EXPECT_EQ(plan(base_document(), with_assets(kMaxPlanBytes - jar + 1)).error(), "Instalacja przekracza limit 5 GiB.");
}

TEST(VanillaPlan, GeneratedWorldInByteOrder) {
    fakeworld::MojangWorld world;
    auto tasks = build_vanilla_plan(world.spec().version, world.document, world.index, platform::game_target_system());
    ASSERT_TRUE(tasks) << tasks.error();
    ASSERT_EQ(tasks->size(), world.files().size());
    // Comparing by index makes the order part of the contract, not only the set of files.
    for (std::size_t i = 0; i < tasks->size(); ++i) {
        const auto& f = world.files()[i];
        EXPECT_EQ((*tasks)[i].path, f.path);
        EXPECT_EQ((*tasks)[i].url, "https://" + f.host + f.url_path);
        EXPECT_EQ((*tasks)[i].sha1, f.sha1);
        EXPECT_EQ((*tasks)[i].size, f.size());
    }
    EXPECT_TRUE(tasks->front().path.starts_with("assets/"));
    EXPECT_TRUE(tasks->back().path.starts_with("versions/"));
    EXPECT_EQ(world.spec().other_os_libraries, 2u);  // excluded entries with natives are in the document
}

// An independent count of what a Windows x64 install of a document needs:
// the simplest reading of the rules, without the plan's checks.
std::pair<std::size_t, std::uint64_t> count_files(const json& doc, const json& index, const std::string& os_name) {
    // The prefixes keep the kinds of file apart, and a repeated key is stored once, so an object
    // listed under several names counts a single time, as in the plan.
    std::map<std::string, std::uint64_t> files;
    files["client"] = doc["downloads"]["client"]["size"].get<std::uint64_t>();
    for (const json& lib : doc["libraries"]) {
        // Without rules the library is taken. With rules it starts as excluded, and each rule that
        // applies overwrites the answer.
        bool take = !lib.contains("rules");
        if (lib.contains("rules")) {
            for (const json& r : lib["rules"]) {
                const json os = r.value("os", json::object());
                // A missing name or arch falls back to a value that matches, so a rule without os
                // applies everywhere.
                const bool applies = os.value("name", os_name) == os_name &&
                                     std::set<std::string>{"x64", "amd64", "x86_64"}.count(os.value("arch", "x64"));
                if (applies) take = r["action"] == "allow";
            }
        }
        if (take) files["lib:" + lib["downloads"]["artifact"]["path"].get<std::string>()] = lib["downloads"]["artifact"]["size"];
    }
    // The document must have a logging section here; base_document() would not do.
    files["log"] = doc["logging"]["client"]["file"]["size"].get<std::uint64_t>();
    for (const auto& [name, object] : index["objects"].items()) files["obj:" + object["hash"].get<std::string>()] = object["size"];
    std::uint64_t bytes = 0;
    for (const auto& [k, v] : files) bytes += v;
    return {files.size(), bytes};
}

// Keyed by path, so two plans can be compared regardless of order. Repeated paths would collapse,
// which is why the tests also check the number of tasks.
std::map<std::string, std::uint64_t> plan_files(const std::vector<DownloadTask>& tasks) {
    std::map<std::string, std::uint64_t> files;
    for (const auto& t : tasks) files[t.path] = t.size;
    return files;
}

std::uint64_t total_bytes(const std::map<std::string, std::uint64_t>& files) {
    std::uint64_t bytes = 0;
    for (const auto& [path, size] : files) bytes += size;
    return bytes;
}

TEST(VanillaPlanRealDocuments, Release1201) {
    const auto folder = fakeworld::real_mojang_fixtures();
    if (folder.empty()) GTEST_SKIP() << "real Mojang fixtures are absent";
    const json doc = json::parse(nolt::testing::read_file(folder / "version_1.20.1.json"));
    const json index = json::parse(nolt::testing::read_file(folder / "indexes/5.json"));

    auto windows = build_vanilla_plan("1.20.1", doc, index, platform::kWindowsX64);
    ASSERT_TRUE(windows) << windows.error();
    const auto windows_files = plan_files(*windows);
    // The separate count checks the plan's logic, and the fixed numbers below would catch a
    // mistake shared by both.
    const auto [expected_files, expected_bytes] = count_files(doc, index, "windows");
    EXPECT_EQ(windows->size(), expected_files);
    EXPECT_EQ(total_bytes(windows_files), expected_bytes);
    EXPECT_EQ(windows->size(), 3629u);
    EXPECT_EQ(total_bytes(windows_files), 709'755'418u);

    auto linux = build_vanilla_plan("1.20.1", doc, index, platform::kLinuxX64);
    ASSERT_TRUE(linux) << linux.error();
    const auto [linux_files, linux_bytes] = count_files(doc, index, "linux");
    EXPECT_EQ(linux->size(), linux_files);
    EXPECT_EQ(total_bytes(plan_files(*linux)), linux_bytes);

    // The Linux plan is the Windows one with the libraries that only one of
    // the two systems' rules allow swapped: the natives among them.
    std::map<std::string, std::uint64_t> only_on[2];
    for (const json& lib : doc["libraries"]) {
        if (!lib.contains("rules")) continue;
        // Only the first rule's system name is read, which is enough to sort this document's
        // libraries.
        const std::string os = lib["rules"][0]["os"]["name"];
        const std::string path = "libraries/" + lib["downloads"]["artifact"]["path"].get<std::string>();
        // The comparison serves as the index: 0 for windows, 1 for linux. Libraries for other
        // systems are in neither plan and are left out.
        if (os == "windows" || os == "linux") only_on[os == "linux"][path] = lib["downloads"]["artifact"]["size"];
    }
    ASSERT_EQ(only_on[0].size(), 21u);  // lwjgl natives for windows, windows-x86 and windows-arm64
    ASSERT_EQ(only_on[1].size(), 9u);   // lwjgl natives-linux and the netty epoll transports
    auto expected = windows_files;
    // Erasing exactly one entry proves that the Windows plan really contained this library.
    for (const auto& [path, size] : only_on[0]) ASSERT_EQ(expected.erase(path), 1u) << path;
    for (const auto& [path, size] : only_on[1]) expected[path] = size;
    EXPECT_EQ(plan_files(*linux), expected);
    // 3629 less 21 plus 9 gives 3617 files.
    EXPECT_EQ(linux->size(), 3629u - 21u + 9u);
}

TEST(VanillaPlanRealDocuments, LegacyNativesRefused) {
    const auto folder = fakeworld::real_mojang_fixtures();
    if (folder.empty()) GTEST_SKIP() << "real Mojang fixtures are absent";
    // The old natives format, under a supported id so the version rule passes.
    json doc = json::parse(nolt::testing::read_file(folder / "version_1.12.2.json"));
    // The id inside the document and the requested version must agree, so both are 1.20.1 and the
    // refusal comes from the natives alone.
    doc["id"] = "1.20.1";
    const json index = json::parse(nolt::testing::read_file(folder / "indexes/1.12.json"));
    EXPECT_EQ(build_vanilla_plan("1.20.1", doc, index, platform::kWindowsX64).error(),
              "Ta wersja używa jeszcze nieobsługiwanego formatu bibliotek natywnych.");
}

}  // namespace
}  // namespace nolt::downloader
