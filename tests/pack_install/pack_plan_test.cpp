/*
 * Builds .mrpack archives in memory and compares the plan made of them, or the message of the
 * refusal. The refusal tables start from valid input and change what one rule looks at, so the
 * message shows which rule answered. plan_of leads from an index through an archive to a plan, and
 * error_of turns that result into a string. The rules for paths, URLs and short texts are also
 * called directly with their expected answers. The last fixture puts the fake repository behind
 * the HTTP client and goes from project and version metadata through the download to the plan.
 */
#include "pack_install/pack_plan.hpp"

#include "core/digest.hpp"
#include "core/modrinth_client.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/hostile_archives.hpp"
#include "fakeworld/modpack_world.hpp"
#include "pack_install/pack_progress.hpp"
#include "support/real_fixtures.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace nolt::pack_install {
namespace {

using fakeworld::ArchiveEntry;
using fakeworld::make_mrpack;
using fakeworld::mrpack_index;
using Json = nlohmann::json;

// Sets the name and data only; the other fields keep their defaults, and tests change them where
// they need to.
ArchiveEntry entry(std::string name, std::string data) {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

// The declared size is set apart from the data, so an entry of a few bytes can claim to be over a
// limit without the test holding that much memory.
ArchiveEntry declared(std::string name, std::uint32_t size, std::string data = "small") {
    ArchiveEntry e = entry(std::move(name), std::move(data));
    e.declared_size = size;
    return e;
}

// An index file element with a valid CDN address and sums (nothing served).
Json index_file(const std::string& path, std::uint64_t size = 10, const Json& env = Json()) {
    // The sums are in upper case on purpose: the plan must hand them out in lower case. The URL
    // ends in the part of the path after its last slash, "b-mod.jar" for "mods/b-mod.jar"; without
    // a slash, npos + 1 wraps to 0 and the whole path is used.
    Json file = {{"path", path},
                 {"hashes", {{"sha1", std::string(40, 'A')}, {"sha512", std::string(128, 'B')}}},
                 {"fileSize", size},
                 {"downloads", {"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/" +
                                path.substr(path.rfind('/') + 1)}}};
    // A null `env` leaves the key out altogether, which the planner takes as a required file.
    if (!env.is_null()) file["env"] = env;
    return file;
}

// The server side stays "required", so only the client value decides what happens to the file.
Json client_env(const std::string& client) { return {{"client", client}, {"server", "required"}}; }

Result<PackPlan> plan_of(const Json& index, const std::vector<ArchiveEntry>& more = {}) {
    return plan_pack_archive(make_mrpack(index, more));
}

// "planned" stands for success, so a case that wrongly passes shows up as a mismatch of text.
std::string error_of(const Result<PackPlan>& plan) { return plan ? std::string("planned") : plan.error(); }

TEST(PackArchivePlan, ReadsDownloadsAndBothOverridePassesInTheirOrders) {
    const Json files = Json::array({index_file("mods/b-mod.jar", 100, client_env("required")),
                                    index_file("mods/a-mod.jar", 50),
                                    index_file("mods/optional.jar", 7, {{"client", "optional"}, {"other", 1}}),
                                    index_file("mods/server.jar", 9, client_env("unsupported"))});
    // The optional and server files are not checked any further.
    Json index = mrpack_index(files);
    // Either value would get a required file refused, so the plan succeeds only if skipped files
    // are left alone.
    index["files"][2]["path"] = "../not/checked";
    index["files"][3]["fileSize"] = 0;
    const auto plan = plan_of(index, {entry("overrides/config/x.txt", "first"), entry("overrides/options.txt", "o=1"),
                                      entry("overrides/mods/extra.jar", "jar"), entry("overrides/", ""),
                                      entry("client-overrides/config/x.txt", "client wins"),
                                      entry("client-overrides/config/Z.json", "{}"), entry("other/ignored.txt", "-")});
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->name, "Test Pack");
    EXPECT_EQ(plan->game, "1.21.1");
    EXPECT_EQ(plan->fabric_version, "0.16.14");
    // The file marked as required and the one without an `env` both count.
    EXPECT_EQ(plan->required, 2u);
    EXPECT_EQ(plan->skipped_optional, 1u);
    EXPECT_EQ(plan->skipped_server, 1u);
    // 100 + 50; the 7 and 9 bytes of the skipped files are not added.
    EXPECT_EQ(plan->download_bytes, 150u);
    ASSERT_EQ(plan->download_files.size(), 2u);
    EXPECT_EQ(plan->download_files[0].path, "mods/b-mod.jar");
    EXPECT_EQ(plan->download_files[0].sha1, std::string(40, 'a'));
    EXPECT_EQ(plan->download_files[0].sha512, std::string(128, 'b'));
    // Five files lie in the two override folders, but config/x.txt is in both and counts once. The
    // bare folder entry and other/ignored.txt count for nothing.
    ASSERT_EQ(plan->overrides, 4u);
    std::vector<std::string> override_paths;
    for (const auto& file : plan->override_files) override_paths.push_back(file.path);
    // Overrides are ordered without regard to case, so x.txt comes before Z.json. The full file
    // list further down is in byte order, where 'Z' comes before 'x'. Downloads keep the order of
    // the index, b-mod before a-mod.
    EXPECT_EQ(override_paths, (std::vector<std::string>{"config/x.txt", "config/Z.json", "mods/extra.jar", "options.txt"}));
    EXPECT_EQ(plan->override_files[0].bytes, "client wins");
    // 11 + 2 + 3 + 3 = 19 bytes: the replaced "first" is not part of the total.
    EXPECT_EQ(plan->override_bytes, std::string("client wins{}jaro=1").size());
    EXPECT_EQ(plan->files, (std::vector<std::string>{"config/Z.json", "config/x.txt", "mods/a-mod.jar", "mods/b-mod.jar",
                                                     "mods/extra.jar", "options.txt"}));
    const auto reply = pack_plan_json(*plan);
    std::vector<std::string> keys;
    // A default nlohmann::json object would list its keys sorted by name, so this expectation
    // holds only while the reply keeps the order of insertion.
    for (const auto& [key, value] : reply.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "game", "fabricVersion", "archiveSha", "required", "overrides",
                                              "skippedOptional", "skippedServer", "downloadBytes", "overrideBytes",
                                              "files"}));
}

TEST(PackArchivePlan, AnEmptyPackPlansAndTheNameIsCutTo48Characters) {
    // 2 + 30 + 9 + 20 = 61 characters. The cut keeps 2 + 30 + 9 + 7 = 48, so the leading spaces
    // count and stay. The nine Polish letters take two bytes each; a cut at 48 bytes would already
    // end after the eighth of them.
    const std::string name = "  " + std::string(30, 'x') + "ąęśćżźółń" + std::string(20, 'y');
    const auto plan = plan_of(mrpack_index(Json::array(), "1.20", "0.15.0", name));
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_TRUE(plan->files.empty());
    EXPECT_EQ(plan->name, "  " + std::string(30, 'x') + "ąęśćżźółń" + std::string(7, 'y'));
    EXPECT_EQ(plan->required + plan->overrides, 0u);
}

TEST(PackArchivePlan, RefusesIndexesAndArchivesThatBreakARule) {
    // Returns a fresh valid index with one mod and the given change, so that no case sees the
    // change of another.
    const auto with = [](const std::function<void(Json&)>& change) {
        Json index = mrpack_index(Json::array({index_file("mods/a.jar")}));
        change(index);
        return index;
    };
    // With the index itself these make 1801 entries.
    std::vector<ArchiveEntry> crowd;
    for (int i = 0; i < 1800; ++i) crowd.push_back(entry("overrides/config/f" + std::to_string(i) + ".txt", ""));
    // One file more than the 600 allowed, each of them valid by itself.
    Json many = Json::array();
    for (int i = 0; i < 601; ++i) many.push_back(index_file("mods/m" + std::to_string(i) + ".jar"));
    // 22 files of 96 MiB each make 2112 MiB, over the 2048 allowed, while 21 would make 2016 and
    // fit. Each file is exactly at its own limit, so only the sum can be refused.
    Json heavy = Json::array();
    for (int i = 0; i < 22; ++i) heavy.push_back(index_file("mods/h" + std::to_string(i) + ".jar", 96ull << 20));

    // `more` holds the entries added beside the index; cases that break the index itself leave it
    // empty.
    struct Case {
        const char* label;
        Json index;
        std::vector<ArchiveEntry> more;
        std::string message;
    };
    // The format version has to be an integer: 1.0 is refused like 2. A name made only of spaces
    // is blank even when one of them is the ideographic space U+3000. Paths collide without regard
    // to case, so mods/A.jar clashes with mods/a.jar both within the index and between an override
    // and the index. The 20 URLs pushed in one case join the valid one already there, and that
    // valid one does not save the file.
    const std::vector<Case> cases = {
        {"formatVersion 1.0", with([](Json& i) { i["formatVersion"] = 1.0; }), {}, "Nieobsługiwany format .mrpack."},
        {"formatVersion 2", with([](Json& i) { i["formatVersion"] = 2; }), {}, "Nieobsługiwany format .mrpack."},
        {"another game", with([](Json& i) { i["game"] = "minetest"; }), {}, "Nieobsługiwany format .mrpack."},
        {"no dependencies", with([](Json& i) { i.erase("dependencies"); }), {}, "Brak wymagań paczki."},
        {"a third dependency", with([](Json& i) { i["dependencies"]["fabric-api"] = "0.100.0"; }), {},
         "Ta wersja NOLT przygotowuje tylko paczki Fabric 1.20.x / 1.21.x."},
        {"minecraft and forge", with([](Json& i) { i["dependencies"] = {{"minecraft", "1.21.1"}, {"forge", "52.0.1"}}; }), {},
         "Paczka nie wymaga obsługiwanego Fabric Loader."},
        {"an old game", with([](Json& i) { i["dependencies"]["minecraft"] = "1.19.2"; }), {},
         "Paczka wymaga nieobsługiwanej wersji gry. Obsługiwane: 1.20.x / 1.21.x."},
        {"a two-part loader", with([](Json& i) { i["dependencies"]["fabric-loader"] = "0.16"; }), {},
         "Paczka nie wymaga obsługiwanego Fabric Loader."},
        {"a loader with a build", with([](Json& i) { i["dependencies"]["fabric-loader"] = "0.16.14+build"; }), {},
         "Paczka nie wymaga obsługiwanego Fabric Loader."},
        {"a blank name", with([](Json& i) { i["name"] = " \u3000 "; }), {}, "Brak nazwy paczki."},
        {"a name with a control", with([](Json& i) { i["name"] = "a\u0085b"; }), {}, "Brak nazwy paczki."},
        {"601 files", mrpack_index(many), {}, "Za dużo plików do pobrania (maks. 600)."},
        {"an unknown env", with([](Json& i) { i["files"][0]["env"] = client_env("sometimes"); }), {},
         "Nieznane wymaganie środowiska pliku."},
        {"an env without client", with([](Json& i) { i["files"][0]["env"] = {{"server", "required"}}; }), {},
         "Nieznane wymaganie środowiska pliku."},
        {"a path outside the allowed folders", with([](Json& i) { i["files"][0]["path"] = "kubejs/a.js"; }), {},
         "Paczka zawiera nieobsługiwany plik docelowy."},
        {"a mod one folder down", with([](Json& i) { i["files"][0]["path"] = "mods/sub/a.jar"; }), {},
         "Paczka zawiera nieobsługiwany plik docelowy."},
        {"mods/A.jar and mods/a.jar", with([](Json& i) { i["files"].push_back(index_file("mods/A.jar")); }), {},
         "Paczka zawiera kolidujące nazwy plików."},
        {"fileSize 0", with([](Json& i) { i["files"][0]["fileSize"] = 0; }), {}, "Plik przekracza limit 96 MiB."},
        {"fileSize 96 MiB + 1", with([](Json& i) { i["files"][0]["fileSize"] = (96 << 20) + 1; }), {},
         "Plik przekracza limit 96 MiB."},
        {"downloads over 2 GiB", mrpack_index(heavy), {}, "Paczka przekracza limit pobierania 2 GiB."},
        {"a download URL with a query",
         with([](Json& i) { i["files"][0]["downloads"][0] = i["files"][0]["downloads"][0].get<std::string>() + "?x=1"; }), {},
         "Ta paczka wymaga pliku spoza obsługiwanego CDN Modrinth."},
        {"a download URL with a port",
         with([](Json& i) { i["files"][0]["downloads"] = {"https://cdn.modrinth.com:8443/data/AANobbMI/versions/IZskON6d/a.jar"}; }), {},
         "Ta paczka wymaga pliku spoza obsługiwanego CDN Modrinth."},
        {"21 download URLs", with([](Json& i) { for (int n = 0; n < 20; ++n) i["files"][0]["downloads"].push_back("x"); }), {},
         "Ta paczka wymaga pliku spoza obsługiwanego CDN Modrinth."},
        {"a short SHA-512", with([](Json& i) { i["files"][0]["hashes"]["sha512"] = "abc"; }), {},
         "Brak poprawnej sumy SHA-512 pliku paczki."},
        {"no SHA-1", with([](Json& i) { i["files"][0]["hashes"].erase("sha1"); }), {},
         "Brak poprawnej sumy SHA-1 pliku paczki."},
        {"overrides/kubejs/startup.js", with([](Json&) {}), {entry("overrides/kubejs/startup.js", "x")},
         "Paczka zawiera nieobsługiwany plik konfiguracji: kubejs/startup.js"},
        {"an override mod one folder down", with([](Json&) {}), {entry("overrides/mods/sub/extra.jar", "x")},
         "Paczka zawiera nieobsługiwany plik konfiguracji: mods/sub/extra.jar"},
        {"an override over an index file", with([](Json&) {}), {entry("client-overrides/mods/A.jar", "x")},
         "Konfiguracja paczki koliduje z innym plikiem."},
        // Both passes count: 40 MiB read, then 90 MiB declared.
        {"overrides over 128 MiB", with([](Json&) {}),
         {entry("overrides/config/a.dat", std::string(40u << 20, '\0')),
          declared("client-overrides/config/a.dat", 90u << 20)},
         "Konfiguracja paczki przekracza 128 MiB."},
        // The reader checks every entry against its declared size and CRC-32.
        {"an override shorter than declared", with([](Json&) {}), {declared("overrides/config/a.txt", 100, "short")},
         "Zip archive inconsistent"},
        {"1801 entries", with([](Json&) {}), crowd, "Za dużo plików w archiwum paczki."},
        {"an entry past 96 MiB", with([](Json&) {}), {declared("overrides/config/big.dat", (96u << 20) + 1)},
         "Wpis archiwum przekracza limit rozmiaru."},
        {"an index declared past 4 MiB", with([](Json&) {}), {}, "Metadane paczki są zbyt duże."},
    };
    for (const auto& c : cases) {
        std::string archive = make_mrpack(c.index, c.more);
        // The last case needs a false size on the index entry itself, so its archive is built here
        // by hand. The label goes through string_view to compare the text and not the pointers.
        if (std::string_view(c.label) == "an index declared past 4 MiB")
            archive = fakeworld::make_zip({declared("modrinth.index.json", (4u << 20) + 1, c.index.dump())});
        EXPECT_EQ(error_of(plan_pack_archive(archive)), c.message) << c.label;
    }
}

TEST(PackArchivePlan, RefusesArchivesWithoutAnIndexOrNotZip) {
    EXPECT_EQ(error_of(plan_pack_archive(fakeworld::make_zip({entry("index.json", "{}")}))), "Brak modrinth.index.json.");
    // Only the refusal is fixed here, not its wording.
    EXPECT_NE(error_of(plan_pack_archive("not a zip")), "planned");
    // The index stops in the middle of an object. The parser's own message must come through with
    // its position, and just that part of it is compared.
    const auto broken = plan_pack_archive(fakeworld::make_mrpack_text("{\"formatVersion\": 1,"));
    EXPECT_NE(error_of(broken).find(" at line 1 column"), std::string::npos) << error_of(broken);
}

TEST(PackArchivePlan, TheIndexIsFoundUnderACodePage437Name) {
    // Stored without the UTF-8 mark, a name that is ASCII reads as itself.
    ArchiveEntry index = entry("modrinth.index.json", mrpack_index().dump());
    index.raw_name = true;
    EXPECT_TRUE(plan_pack_archive(fakeworld::make_zip({index})));
}

TEST(PackArchivePlan, RefusesEveryHostileEntry) {
    // The entries are put beside a valid index, so the refusal can come only from them.
    for (const auto& c : fakeworld::hostile_archive_cases()) {
        EXPECT_EQ(error_of(plan_of(mrpack_index(), c.entries)), c.message) << c.label;
    }
}

TEST(PackArchivePlan, StopsAtTheEntryScanWhileAnInstallIsCancelled) {
    const std::string archive = make_mrpack(mrpack_index());
    {
        // The cancel has to fall between the begin and the end of an install: the planner reads
        // the same state and stops because of it, though it is called directly here. The lock is
        // held until the block closes.
        auto lock = begin_pack_install();
        ASSERT_TRUE(lock) << lock.error();
        request_pack_cancel();
        EXPECT_EQ(error_of(plan_pack_archive(archive)), "Instalacja paczki anulowana.");
        // Ending with the cancel message makes the state "cancelled" and not "error".
        end_pack_install(fail(std::string(kPackCancelledMessage)));
    }
    EXPECT_EQ(pack_progress_snapshot().state, "cancelled");
    // The install has ended, and its cancel with it: a later plan goes through.
    EXPECT_TRUE(plan_pack_archive(archive));
}

TEST(PackPlanRules, TargetPaths) {
    // Extensions match in any case (A.JAR, shader.ZIP), but folders and options.txt must be
    // spelled exactly, so Config/a.txt and options.TXT fail. A segment of 156 + 4 = 160 bytes
    // passes. The longest accepted path is 7 + 150 + 1 + 150 + 1 + 107 + 4 = 420 bytes, and one
    // more letter is refused. The folder name counts among the 12 segments: "config" and then a to
    // k. CON is a reserved device name on Windows, also with an extension.
    const std::pair<std::string, bool> cases[] = {
        {"options.txt", true},
        {"mods/a.jar", true},
        {"mods/A.JAR", true},
        {"mods/a.txt", false},
        {"mods/sub/a.jar", false},
        {"config/a.json5", true},
        {"config/deep/er/x.properties", true},
        {"config/x.js", false},
        {"config/noextension", false},
        {"config/json", true},  // no '.': the whole name is the extension
        {"defaultconfigs/x.toml", true},
        {"resourcepacks/pack.zip", true},
        {"resourcepacks/pack.mcmeta", true},
        {"shaderpacks/shader.ZIP", true},
        {"shaderpacks/shader.rar", false},
        {"Config/a.txt", false},
        {"saves/world/level.dat", false},
        {"options.TXT", false},
        {"config", false},
        {"config/a/b/c/d/e/f/g/h/i/j/k/l.txt", false},  // 13 segments
        {"config/a/b/c/d/e/f/g/h/i/j/k.txt", true},     // 12
        {"config/../x.txt", false},
        {"config/./x.txt", false},
        {"config//x.txt", false},
        {"config/x.txt/", false},
        {"config/" + std::string(161, 'a') + ".txt", false},
        {"config/" + std::string(156, 'a') + ".txt", true},
        {"config/" + std::string(150, 'a') + "/" + std::string(150, 'b') + "/" + std::string(107, 'c') + ".txt", true},  // 420 bytes
        {"config/" + std::string(150, 'a') + "/" + std::string(150, 'b') + "/" + std::string(108, 'c') + ".txt", false},
        {"config/zażółć.txt", true},
        {"config/a:b.txt", false},
        {"config/CON.txt", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(check_pack_relative_path(path), expected) << path;
}

TEST(PackPlanRules, CdnDownloadUrls) {
    // An encoded character as such is fine: %2B is a plus sign in the file name. An encoded slash
    // or backslash is refused in the cases below.
    const std::string good = "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium%2B1.jar";
    // The first acceptable URL of the list wins; values that are not strings and URLs that break a
    // rule are passed over, as the 7 and the one with a query are in the second case. The chosen
    // URL is returned as it was written, so ":443" stays in it. No acceptable URL, or a value that
    // is not an array, gives nullopt.
    const std::pair<Json, std::optional<std::string>> cases[] = {
        {Json::array({good}), good},
        {Json::array({7, "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a.jar?x", good}), good},
        {Json::array({"https://cdn.modrinth.com:443/data/AANobbMI/versions/IZskON6d/a.jar"}),
         "https://cdn.modrinth.com:443/data/AANobbMI/versions/IZskON6d/a.jar"},  // the default port is no port
        {Json::array({"https://cdn.modrinth.com:8443/data/AANobbMI/versions/IZskON6d/a.jar"}), std::nullopt},
        {Json::array({"http://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a.jar"}), std::nullopt},
        {Json::array({"https://u:p@cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a.jar"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a.jar#f"}), std::nullopt},
        {Json::array({"https://github.com/data/AANobbMI/versions/IZskON6d/a.jar"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobb/versions/IZskON6d/a.jar"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobbMI/version/IZskON6d/a.jar"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/x/a.jar"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/..%2Fa.jar"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a%5cb.jar"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/"}), std::nullopt},
        {Json::array({"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/" + std::string(1200, 'a')}),
         std::nullopt},
        {Json("not an array"), std::nullopt},
    };
    for (const auto& [downloads, expected] : cases) EXPECT_EQ(pick_cdn_download_url(downloads), expected) << downloads.dump();
}

TEST(PackPlanRules, TextRules) {
    EXPECT_EQ(as_pack_loader_version("0.16.14"), "0.16.14");
    // Exactly three parts are needed, each of digits only and none empty, so a fourth part or a
    // build suffix is refused.
    for (const char* bad : {"0.16", "0.16.14+build", "0..1", ".1.2", "1.2.", "1.2.3.4", "a.b.c", ""})
        EXPECT_EQ(as_pack_loader_version(std::string(bad)), std::nullopt) << bad;
    EXPECT_EQ(as_pack_loader_version(std::string(30, '1') + ".1"), std::nullopt);
    // A missing value goes in and comes out as nullopt, so a caller needs no check of its own
    // first.
    EXPECT_EQ(as_pack_loader_version(std::nullopt), std::nullopt);
    // The name is checked and returned with its spaces; nothing is trimmed at this point.
    EXPECT_EQ(as_pack_name(" Pack "), " Pack ");
    EXPECT_EQ(as_pack_name("\t"), std::nullopt);
    EXPECT_EQ(as_pack_name("a\x7f"), std::nullopt);
    // The form check accepts upper case and leaves it as it is. The lower case seen in a plan's
    // sums is therefore made elsewhere.
    EXPECT_EQ(as_sha1_hex(std::string(40, 'F')), std::string(40, 'F'));
    // 39 digits and a 'g' make the right length of 40, so it is the character that fails.
    EXPECT_EQ(as_sha1_hex(std::string(39, 'f') + "g"), std::nullopt);
    EXPECT_EQ(as_sha512_hex(std::string(127, 'f')), std::nullopt);
}

TEST(PackPlanRules, ThePackArchiveIsTheFirstPrimaryMrpackElseTheFirstMrpack) {
    // The primary file is a .zip and is passed over, and the extension matches in any case.
    const Json only_secondary = Json::parse(R"([{"filename":"a.zip","primary":true},{"filename":"Pack.MRPACK","primary":false}])");
    // Addresses are compared: the answer points into the caller's array and is valid only as long
    // as that array.
    EXPECT_EQ(pick_pack_archive(only_secondary), &only_secondary[1]);
    const Json second_primary = Json::parse(R"([{"filename":"a.mrpack"},{"filename":"b.mrpack","primary":true}])");
    // A primary .mrpack wins over an earlier one that isn't marked.
    EXPECT_EQ(pick_pack_archive(second_primary), &second_primary[1]);
    // A bare string and a file name that is a number are skipped without an error, and null means
    // that nothing fits.
    const Json none = Json::parse(R"([{"filename":"a.zip"}, "b.mrpack", {"filename": 5}])");
    EXPECT_EQ(pick_pack_archive(none), nullptr);
}

// The whole planner against the fake repository.
class PackPlanner : public ::testing::Test {
protected:
    PackPlanner() { world_.use_for_transport(); }

    // Makes a new client for each plan and passes its failure on as the plan's own error, so a
    // test sees one kind of result.
    Result<PackPlan> plan(const std::string& project, const std::string& version) {
        auto client = modrinth_http_client();
        if (!client) return fail(client.error());
        return plan_modpack(*client, project, version);
    }

    // Each world is built on the one above it, so the order of these members has to stay.
    fakeworld::FakeWorld world_;
    fakeworld::ModrinthWorld modrinth_{world_};
    fakeworld::ModpackWorld packs_{modrinth_};
};

TEST_F(PackPlanner, PlansTheRealPackIndexServedInAnArchive) {
    NOLT_REAL_FIXTURES_OR_SKIP(folder, "modrinth", "modrinth.index.128mbpack.json");
    std::ifstream in(folder / "modrinth.index.128mbpack.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The index goes in byte for byte as it was read, with one override added so that both kinds
    // of file are planned.
    const std::string archive = fakeworld::make_mrpack_text(text.str(), {entry("overrides/options.txt", "fov:0.5\n")});
    const auto published = packs_.publish("PACK1234", "VERS1234", archive, "1.20.2", "128mbpack.mrpack");
    const auto planned = plan("PACK1234", "VERS1234");
    ASSERT_TRUE(planned) << planned.error();
    EXPECT_EQ(planned->game, "1.20.2");
    EXPECT_EQ(planned->fabric_version, "0.14.24");
    EXPECT_EQ(planned->archive_sha, published.archive_sha);
    EXPECT_EQ(planned->required, 8u);
    EXPECT_EQ(planned->overrides, 1u);
    EXPECT_EQ(planned->skipped_optional + planned->skipped_server, 0u);
    // One size for each of the 8 required files; the override's bytes are not in this sum.
    EXPECT_EQ(planned->download_bytes, 719016u + 579716u + 31412u + 2083338u + 125197u + 531712u + 88426u + 854938u);
    EXPECT_EQ(planned->files.front(), "mods/NoChatReports-FABRIC-1.20.2-v2.3.1.jar");
    EXPECT_EQ(planned->files.back(), "options.txt");
    EXPECT_EQ(planned->download_files[3].path, "mods/fabric-api-0.90.7+1.20.2.jar");
    // The plus sign is plain in the target path but stays encoded as %2B in the URL, which is used
    // as the index gives it.
    EXPECT_EQ(planned->download_files[3].url,
              "https://cdn.modrinth.com/data/P7dR8mSH/versions/FhOnpSMY/fabric-api-0.90.7%2B1.20.2.jar");
}

TEST_F(PackPlanner, RefusesProjectsVersionsAndArchivesThatBreakTheirRules) {
    const std::string archive = make_mrpack(mrpack_index());
    packs_.publish("PACK1234", "VERS1234", archive);
    // The metadata as the fake repository would serve it, kept here as the starting point for
    // every case below.
    const auto project = fakeworld::ModrinthWorld::project("PACK1234", "modpack", {"fabric"}, {"1.21.1"});
    const auto version = modrinth_.version("PACK1234", "VERS1234", "pack.mrpack", {"fabric"}, {"1.21.1"},
                                           "2024-06-01T00:00:00Z", archive);
    // The unchanged pack has to plan first; otherwise a refusal below would say nothing about the
    // change of its case.
    ASSERT_TRUE(plan("PACK1234", "VERS1234"));

    struct Case {
        const char* label;
        std::function<void(Json& project, Json& version)> change;
        std::string message;
    };
    // Each case changes one field of the project or the version. The size that is off by one and
    // the foreign SHA-512 agree with no archive, so they are found only once the bytes are there.
    // In the last two the archive is intact, but its index asks for 1.21.1 and Fabric while the
    // version declares something else.
    const std::vector<Case> cases = {
        {"a mod project", [](Json& p, Json&) { p["project_type"] = "mod"; }, "Paczka nie jest zatwierdzonym projektem klienta."},
        {"a server-only project", [](Json& p, Json&) { p["client_side"] = "unsupported"; },
         "Paczka nie jest zatwierdzonym projektem klienta."},
        {"a draft", [](Json& p, Json&) { p["status"] = "draft"; }, "Paczka nie jest zatwierdzonym projektem klienta."},
        {"a beta", [](Json&, Json& v) { v["version_type"] = "beta"; }, "Nieprawidłowe wydanie paczki."},
        {"another project's version", [](Json&, Json& v) { v["project_id"] = "OTHER123"; }, "Nieprawidłowe wydanie paczki."},
        {"no mrpack", [](Json&, Json& v) { v["files"][0]["filename"] = "pack.zip"; }, "Brak oficjalnego archiwum .mrpack."},
        {"a bad archive name", [](Json&, Json& v) { v["files"][0]["filename"] = "a:b.mrpack"; }, "Nieprawidłowa nazwa archiwum."},
        {"a foreign archive URL", [](Json&, Json& v) { v["files"][0]["url"] = "https://example.com/pack.mrpack"; },
         "Nieobsługiwane źródło archiwum."},
        {"no archive SHA-512", [](Json&, Json& v) { v["files"][0]["hashes"].erase("sha512"); }, "Brak SHA-512 archiwum."},
        {"an archive past 64 MiB", [](Json&, Json& v) { v["files"][0]["size"] = (64 << 20) + 1; },
         "Archiwum przekracza limit 64 MiB."},
        {"a wrong archive size", [](Json&, Json& v) { v["files"][0]["size"] = v["files"][0]["size"].get<int>() + 1; },
         "Archiwum paczki nie zgadza się z metadanymi."},
        {"a wrong archive SHA-512", [](Json&, Json& v) { v["files"][0]["hashes"]["sha512"] = std::string(128, 'a'); },
         "Archiwum paczki nie zgadza się z metadanymi."},
        {"another game declared", [](Json&, Json& v) { v["game_versions"] = {"1.21"}; },
         "Archiwum nie zgadza się z deklaracją wersji paczki."},
        {"quilt declared", [](Json&, Json& v) { v["loaders"] = {"quilt"}; },
         "Archiwum nie zgadza się z deklaracją wersji paczki."},
    };
    for (const auto& c : cases) {
        // Fresh copies for every case, and both are put back even when only one was changed: that
        // undoes what the case before left in the repository.
        Json p = project;
        Json v = version;
        c.change(p, v);
        modrinth_.put_project(p);
        modrinth_.put_version(v);
        EXPECT_EQ(error_of(plan("PACK1234", "VERS1234")), c.message) << c.label;
    }
    // An id of seven characters is refused for its form, with a message of its own.
    EXPECT_EQ(error_of(plan("PACK123", "VERS1234")), "Nieprawidłowy projekt lub wydanie paczki.");
}

}  // namespace
}  // namespace nolt::pack_install
