/*
 * Checks how a Temurin release is recognised and how one package is chosen from an Adoptium
 * answer. The names and version texts are tested directly; select_temurin_asset gets JSON built in
 * memory by element() and java21(), usually with one field changed, so a refusal can be traced to
 * that field. The selector first skips elements of another kind, then validates the first one that
 * fits and returns either its data or the text of the first failed step. The last test feeds it a
 * recorded answer when the fixtures are present.
 */
#include "fakeworld/adoptium_world.hpp"
#include "java_runtime/temurin_release.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace nolt::java_runtime {
namespace {

constexpr const platform::TargetSystem& kWindows = platform::kWindowsX64;

using nlohmann::json;

// The result is the major version, or nothing when the name breaks the grammar. Callers can thus
// check the form of a name and compare its major in one step.
TEST(TemurinReleaseName, FollowsTheGrammar) {
    struct Case {
        const char* text;
        std::optional<int> major;
    };
    // Two forms are accepted. The newer one is jdk-, a major, optional dotted numbers, then + and
    // a build, so jdk-21+35 is complete. The Java 8 form is jdk8u, an update, then -b and a build.
    // Empty parts such as "21.+35" or "21..5", trailing text and leading spaces are refused, and
    // so is major 11 although its form is right.
    const Case cases[] = {
        {"jdk-21.0.5+11", 21},
        {"jdk-21+35", 21},
        {"jdk-17.0.13+11", 17},
        {"jdk-21.0.3.1+9", 21},
        {"jdk8u432-b06", 8},
        {"jdk8u1-b1", 8},
        {"jdk8u12345678-b12345678", 8},
        {"jdk8u123456789-b06", std::nullopt},   // update of 9 digits
        {"jdk8u432-b123456789", std::nullopt},  // build of 9 digits
        {"jdk8u432-b06x", std::nullopt},
        {"jdk8u-b06", std::nullopt},
        {"jdk8u432", std::nullopt},
        {"jdk-21.+35", std::nullopt},
        {"jdk-21..5+1", std::nullopt},
        {"jdk-210.1+1", std::nullopt},
        {"jdk-21.0.5+123456789", std::nullopt},
        {"jdk-21.0.5+", std::nullopt},
        {"jdk-21.0.5", std::nullopt},
        {"jdk-21.0.5+11-LTS", std::nullopt},
        {"jdk-11.0.2+9", std::nullopt},
        {"jdk-21.a+1", std::nullopt},
        {"jdk-21.000000000000000000000001+1", std::nullopt},  // '+' past index 24
        {"jdk-21.00000000000000000000001+1", 21},             // '+' at index 24
        {" jdk-21+35", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_temurin_release_name(c.text), c.major) << c.text;
}

// The text must begin with the major in the form that Java itself uses, which is "21." for 21 but
// "1.8." for 8. That is why "8.0.432" is refused for major 8.
TEST(TemurinVersionText, NeedsTheMajorPrefixAndPlainCharacters) {
    struct Case {
        std::string text;
        int major;
        bool valid;
    };
    // A release name and its version text follow separate rules: the name jdk-21+35 is valid,
    // while the text 21+35-LTS is not. The last two rows stand on both sides of the length limit:
    // 3 characters of prefix plus 77 digits pass, plus 78 fail.
    const Case cases[] = {
        {"21.0.5+11-LTS", 21, true},
        {"17.0.13+11", 17, true},
        {"1.8.0_432-b06", 8, true},
        {"8.0.432", 8, false},
        {"21+35-LTS", 21, false},  // no dot after the major
        {"17.0.1", 21, false},
        {"21.0.5 LTS", 21, false},
        {"21." + std::string(77, '1'), 21, true},  // 80 bytes
        {"21." + std::string(78, '1'), 21, false},  // 81 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_java_version_text(c.text, c.major), c.valid) << c.text;
}

// The selector takes the permitted download host as a parameter. The links made by element() lie
// on this host, so tests that pass another host see them refused.
constexpr const char* kGithub = "github.com";

// Builds one element that passes the selector when release, version and name agree. It always
// describes a Windows x64 JRE, so a test for another system has to replace the "os" field
// afterwards.
json element(int major, const std::string& release, const std::string& version, const std::string& name) {
    // The repository name contains the major, for example temurin21-binaries, and the release
    // stands in the link with its + unescaped.
    const std::string link = "https://github.com/adoptium/temurin" + std::to_string(major) +
                             "-binaries/releases/download/" + release + "/" + name;
    // In nlohmann::json a braced list of pairs that begin with a string becomes an object, so the
    // nesting here mirrors the nesting of the answer. The checksum of 64 lower-case hex digits and
    // the size of 1000 are values that pass the checks.
    return {{"binary",
             {{"architecture", "x64"},
              {"os", "windows"},
              {"image_type", "jre"},
              {"jvm_impl", "hotspot"},
              {"heap_size", "normal"},
              {"package", {{"name", name}, {"link", link}, {"checksum", std::string(64, 'c')}, {"size", 1000}}}}},
            {"version", {{"major", major}, {"openjdk_version", version}}},
            {"release_name", release}};
}

// The package name has to agree with the release: jdk-21.0.5+11 becomes 21.0.5_11 in the file
// name, with the + turned into an underscore. Tests that change one of the two must expect the
// name check to notice.
json java21() { return element(21, "jdk-21.0.5+11", "21.0.5+11-LTS", "OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip"); }

TEST(SelectTemurinAsset, TakesTheChecked21Package) {
    // json::array states plainly that the answer is a list with one element. With bare braces
    // around a single json value, it could be taken as a copy of that value.
    auto chosen = select_temurin_asset(json::array({java21()}), 21, kGithub, kWindows);
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen->release_name, "jdk-21.0.5+11");
    EXPECT_EQ(chosen->openjdk_version, "21.0.5+11-LTS");
    EXPECT_EQ(chosen->name, "OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip");
    EXPECT_EQ(chosen->checksum, std::string(64, 'c'));
    EXPECT_EQ(chosen->size, 1000u);
}

// Java 8 names are derived differently: jdk8u432-b06 loses its jdk prefix and its hyphen and
// becomes 8u432b06 in the file name.
TEST(SelectTemurinAsset, DerivesTheJava8PackageName) {
    auto e = element(8, "jdk8u432-b06", "1.8.0_432-b06", "OpenJDK8U-jre_x64_windows_hotspot_8u432b06.zip");
    auto chosen = select_temurin_asset(json::array({e}), 8, kGithub, kWindows);
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen->name, "OpenJDK8U-jre_x64_windows_hotspot_8u432b06.zip");
}

TEST(SelectTemurinAsset, AcceptsBothLinkForms) {
    const std::string prefix = "https://github.com/adoptium/temurin21-binaries/releases/download/";
    const std::string name = "/OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip";
    // %2B is the percent-encoded form of +. Both spellings lead to the same file, and the service
    // may use either, so the link check has to accept both.
    for (const std::string release : {"jdk-21.0.5%2B11", "jdk-21.0.5+11"}) {
        json e = java21();
        e["binary"]["package"]["link"] = prefix + release + name;
        EXPECT_TRUE(select_temurin_asset(json::array({e}), 21, kGithub, kWindows)) << release;
    }
}

TEST(SelectTemurinAsset, SkipsElementsOfAnotherKind) {
    // Returns a fresh valid element with one field of "binary" replaced, so every skipped element
    // differs from a good one in a single point.
    auto with = [](const char* path, json value) {
        json e = java21();
        e["binary"][path] = std::move(value);
        return e;
    };
    json major_as_text = java21();
    // The text "21" is not the number 21. The element is passed over as belonging to another major
    // and is not converted.
    major_as_text["version"]["major"] = "21";
    const json skipped[] = {with("heap_size", "large"), with("image_type", "jdk"), with("os", "linux"),
                            with("architecture", "aarch64"), with("jvm_impl", "openj9"), major_as_text,
                            json("not an object"), json{{"binary", {}}, {"version", {{"major", 21}}}}};
    // Every odd element is tried alone and then in front of a good one. Alone it gives the "no
    // JRE" text, not a complaint about a field, and in front it must not end the search.
    for (const auto& e : skipped) {
        auto chosen = select_temurin_asset(json::array({e}), 21, kGithub, kWindows);
        ASSERT_FALSE(chosen) << e.dump();
        EXPECT_EQ(chosen.error(), "Brak wymaganego JRE dla Windows x64.") << e.dump();
        // A matching element after the skipped one is found.
        EXPECT_TRUE(select_temurin_asset(json::array({e, java21()}), 21, kGithub, kWindows)) << e.dump();
    }
}

// Once an element fits by kind, it is the chosen one. Its upper-case checksum is then an error for
// the whole call, and the valid element behind it is not tried as a replacement.
TEST(SelectTemurinAsset, TheFirstMatchDecidesEvenWhenItFails) {
    json broken = java21();
    broken["binary"]["package"]["checksum"] = std::string(64, 'C');
    auto chosen = select_temurin_asset(json::array({broken, java21()}), 21, kGithub, kWindows);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error(), "Nieprawidłowa suma SHA-256 Temurin.");
}

// Covers the checks after an element has been chosen. Their order shows in the texts: release
// name, version text, package name, link, and then the size and checksum. A change in that order
// can give a user another message for the same answer.
TEST(SelectTemurinAsset, RefusesWithTheFirstFailingStep) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* message;
    };
    // With release jdk-17.0.13+11 the package name no longer fits the release either, but the text
    // is about the release, because that is checked first. A missing package and a package that is
    // not an object both end as a missing name, the first field read from it.
    const Case cases[] = {
        {"no release name", [](json& e) { e.erase("release_name"); }, "Brak pola release_name w odpowiedzi Temurin."},
        {"release of 17", [](json& e) { e["release_name"] = "jdk-17.0.13+11"; }, "Odrzucono nieprawidłową nazwę wydania."},
        {"bad release", [](json& e) { e["release_name"] = "jdk-21.+35"; }, "Odrzucono nieprawidłową nazwę wydania."},
        {"no version text", [](json& e) { e["version"].erase("openjdk_version"); },
         "Brak pola openjdk_version w odpowiedzi Temurin."},
        {"version with space", [](json& e) { e["version"]["openjdk_version"] = "21.0.5 LTS"; },
         "Odrzucono nieprawidłową wersję Java."},
        {"no package", [](json& e) { e["binary"].erase("package"); }, "Brak pola name w odpowiedzi Temurin."},
        {"package not an object", [](json& e) { e["binary"]["package"] = json::array(); },
         "Brak pola name w odpowiedzi Temurin."},
        {"other name", [](json& e) { e["binary"]["package"]["name"] = "OpenJDK21U-jdk_x64_windows_hotspot_21.0.5_11.zip"; },
         "Odrzucono nieprawidłową nazwę paczki Java."},
        {"no link", [](json& e) { e["binary"]["package"].erase("link"); }, "Brak pola link w odpowiedzi Temurin."},
        {"foreign link",
         [](json& e) { e["binary"]["package"]["link"] = "https://example.com/OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip"; },
         "Odrzucono adres paczki spoza oficjalnego repozytorium Temurin."},
        {"link of the 17 repository",
         [](json& e) {
             // Host, release and file name are all right here, and just the repository's major is
             // wrong, so the check must cover the path and not the host alone.
             e["binary"]["package"]["link"] = "https://github.com/adoptium/temurin17-binaries/releases/download/"
                                              "jdk-21.0.5%2B11/OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip";
         },
         "Odrzucono adres paczki spoza oficjalnego repozytorium Temurin."},
        {"http link",
         [](json& e) {
             // The address differs from the accepted one in its scheme alone, so plain http is
             // refused.
             e["binary"]["package"]["link"] = "http://github.com/adoptium/temurin21-binaries/releases/download/"
                                              "jdk-21.0.5%2B11/OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip";
         },
         "Odrzucono adres paczki spoza oficjalnego repozytorium Temurin."},
        {"no checksum", [](json& e) { e["binary"]["package"].erase("checksum"); }, "Brak pola checksum w odpowiedzi Temurin."},
        {"size 0", [](json& e) { e["binary"]["package"]["size"] = 0; }, "Nieprawidłowy rozmiar paczki Java."},
        {"size over 180 MiB", [](json& e) { e["binary"]["package"]["size"] = 188'743'681; }, "Nieprawidłowy rozmiar paczki Java."},
        {"size 1.5", [](json& e) { e["binary"]["package"]["size"] = 1.5; }, "Nieprawidłowy rozmiar paczki Java."},
        {"size as text", [](json& e) { e["binary"]["package"]["size"] = "1000"; }, "Nieprawidłowy rozmiar paczki Java."},
        {"negative size", [](json& e) { e["binary"]["package"]["size"] = -5; }, "Nieprawidłowy rozmiar paczki Java."},
        {"upper-case checksum", [](json& e) { e["binary"]["package"]["checksum"] = std::string(64, 'A'); },
         "Nieprawidłowa suma SHA-256 Temurin."},
        {"short checksum", [](json& e) { e["binary"]["package"]["checksum"] = std::string(63, 'a'); },
         "Nieprawidłowa suma SHA-256 Temurin."},
    };
    for (const auto& c : cases) {
        // Every case starts from a new valid element, so changes do not add up from one case to
        // the next.
        json e = java21();
        c.change(e);
        auto chosen = select_temurin_asset(json::array({e}), 21, kGithub, kWindows);
        ASSERT_FALSE(chosen) << c.what;
        EXPECT_EQ(chosen.error(), c.message) << c.what;
    }
}

TEST(SelectTemurinAsset, AcceptsTheLargestSizeAndRefusesOtherAnswers) {
    json e = java21();
    // 180 × 1024 × 1024 = 188743680 is the largest size allowed. One byte more is refused in the
    // table above.
    e["binary"]["package"]["size"] = 188'743'680;
    EXPECT_TRUE(select_temurin_asset(json::array({e}), 21, kGithub, kWindows));
    // An answer that is not a list is malformed, while an empty list is well formed and simply
    // holds no match. The two get different texts. Asking for 17 in a list that holds just 21
    // counts as no match too.
    EXPECT_EQ(select_temurin_asset(json::object(), 21, kGithub, kWindows).error(), "Nieprawidłowa odpowiedź Temurin.");
    EXPECT_EQ(select_temurin_asset(json::array(), 21, kGithub, kWindows).error(), "Brak wymaganego JRE dla Windows x64.");
    EXPECT_EQ(select_temurin_asset(json::array({java21()}), 17, kGithub, kWindows).error(), "Brak wymaganego JRE dla Windows x64.");
}

TEST(SelectTemurinAsset, TheLinkMustLieOnTheConfiguredHost) {
    // The element is the usual valid one and its link points to github.com, so the different
    // configured host alone causes the refusal.
    auto chosen = select_temurin_asset(json::array({java21()}), 21, "github.test", kWindows);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error(), "Odrzucono adres paczki spoza oficjalnego repozytorium Temurin.");
}

TEST(SelectTemurinAsset, TakesThePackageOfTheTargetSystem) {
    json linux = element(21, "jdk-21.0.5+11", "21.0.5+11-LTS", "OpenJDK21U-jre_x64_linux_hotspot_21.0.5_11.tar.gz");
    // element() writes "windows", so the field is replaced to match the Linux package name.
    linux["binary"]["os"] = "linux";
    // The foreign element comes first in both calls, so a selector that took the first element
    // regardless of system would fail here.
    auto chosen = select_temurin_asset(json::array({java21(), linux}), 21, kGithub, platform::kLinuxX64);
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen->name, "OpenJDK21U-jre_x64_linux_hotspot_21.0.5_11.tar.gz");
    chosen = select_temurin_asset(json::array({linux, java21()}), 21, kGithub, kWindows);
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen->name, "OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip");

    // A Linux element named like the Windows package is refused, not skipped.
    json misnamed = linux;
    // The element passes the filter because its "os" is linux. The name check then expects the
    // name derived for that system, tar.gz ending included, and finds the Windows one.
    misnamed["binary"]["package"]["name"] = "OpenJDK21U-jre_x64_windows_hotspot_21.0.5_11.zip";
    EXPECT_EQ(select_temurin_asset(json::array({misnamed}), 21, kGithub, platform::kLinuxX64).error(),
              "Odrzucono nieprawidłową nazwę paczki Java.");
    EXPECT_EQ(select_temurin_asset(json::array({java21()}), 21, kGithub, platform::kLinuxX64).error(),
              "Brak wymaganego JRE dla Windows x64.");
}

// The real Adoptium answer is of the feature_releases shape (releases with a
// list of binaries); each release's JRE of the target system mapped into the
// shape of the latest-assets answer must lead the selector to the newest.
TEST(SelectTemurinAsset, PicksTheNewestReleaseOfTheRealAnswer) {
    const std::filesystem::path folder = fakeworld::real_adoptium_fixtures();
    // The recorded answer is optional test data. Without it the test is reported as skipped and
    // not as failed.
    if (folder.empty()) GTEST_SKIP() << "real Adoptium fixtures are absent";
    std::ifstream in(folder / "feature_releases_21_ga_jre.prism-cache.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const json releases = json::parse(text.str());
    ASSERT_TRUE(releases.is_array());

    // Holds the target by reference, which is fine because the target systems are objects with
    // static lifetime.
    struct Case {
        const platform::TargetSystem& target;
        const char* name;
        std::uint64_t size;
        const char* checksum;
    };
    const Case cases[] = {
        {kWindows, "OpenJDK21U-jre_x64_windows_hotspot_21.0.3_9.zip", 48'772'289,
         "f79eaa741cb9ec4d20c7fd57a0fc52c715da183bc68eb19f4778b816b89ef003"},
        {platform::kLinuxX64, "OpenJDK21U-jre_x64_linux_hotspot_21.0.3_9.tar.gz", 52'430'722,
         "f1af100c4afca2035f446967323230150cfe5872b5a664d98c86963e5c066e0d"},
    };
    for (const Case& c : cases) {
        // The releases are added in the order in which the recording lists them. As the first
        // fitting element decides, the expected newest release is found only if that order is
        // kept.
        json answer = json::array();
        for (const auto& release : releases) {
            for (const auto& binary : release.at("binaries")) {
                // Every system's binaries go in; the selector must pick its own.
                if (binary.value("architecture", "") == "x64" && binary.value("image_type", "") == "jre") {
                    // The recording names the version object version_data, while the selector
                    // reads version, so it is moved under the other key. The binary itself is
                    // taken over unchanged.
                    answer.push_back({{"binary", binary}, {"version", release.at("version_data")},
                                      {"release_name", release.at("release_name")}});
                }
            }
        }
        // Makes sure there is a real choice. With a nearly empty list, the right package could be
        // found without any selecting.
        ASSERT_GE(answer.size(), 8u);
        auto chosen = select_temurin_asset(answer, 21, "github.com", c.target);
        ASSERT_TRUE(chosen) << c.name << ": " << chosen.error();
        EXPECT_EQ(chosen->release_name, "jdk-21.0.3+9");
        EXPECT_EQ(chosen->openjdk_version, "21.0.3+9-LTS");
        EXPECT_EQ(chosen->name, c.name);
        // In this data the link has the %2B spelling while the release name has a plain +, so both
        // forms occur together in one element.
        EXPECT_EQ(chosen->link,
                  std::string("https://github.com/adoptium/temurin21-binaries/releases/download/jdk-21.0.3%2B9/") + c.name);
        EXPECT_EQ(chosen->size, c.size) << c.name;
        EXPECT_EQ(chosen->checksum, c.checksum) << c.name;
    }
}

}  // namespace
}  // namespace nolt::java_runtime
