/*
 * Checks build_classpath and game_arguments against files laid out in a temporary folder and JSON
 * documents built in place. ClasspathTest writes the jars a case needs under a root folder, hands
 * over a library list and compares either the joined string or the exact refusal text. The
 * game-argument test reuses one GameCommand and varies the document, so positions in the returned
 * list show what the document added. The target system is a parameter, so one run covers both the
 * Windows and the Linux rules.
 */
#include "game_launch/command_line.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt::game_launch {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The artifact path doubles as part of the name. Keys in `extra` replace top-level keys as a
// whole, so an `extra` holding "downloads" would drop the path.
json library(const std::string& path, json extra = json::object()) {
    json entry = {{"name", "x:" + path}, {"downloads", {{"artifact", {{"path", path}}}}}};
    entry.update(extra);
    return entry;
}

// Gives an empty string on success, so a call that should fail but passes shows up as a mismatch
// against the expected text.
template <class T>
std::string error_of(const Result<T>& result) {
    return result ? std::string() : result.error();
}

// A single allow rule naming windows, so a library carrying it does not apply to a Linux target.
json windows_only() { return {{"rules", json::array({{{"action", "allow"}, {"os", {{"name", "windows"}}}}})}}; }

class ClasspathTest : public ::testing::Test {
protected:
    // Every named library and the game jar of 1.21.4 exist under `root`.
    void lay_out(const fs::path& at, const std::vector<std::string>& libraries) {
        for (const auto& path : libraries) testing::write_file(at / "libraries" / path, "jar");
        testing::write_file(at / "versions/1.21.4/1.21.4.jar", "game");
    }
    // Targets Linux unless told otherwise, hence the ':' between the entries expected below.
    Result<std::string> classpath(const json& libraries, const std::vector<fs::path>& loader = {},
                                  const platform::TargetSystem& target = platform::kLinuxX64) {
        return build_classpath(root, {{"libraries", libraries}}, "1.21.4", loader, target);
    }

    testing::TempFolder temp;
    // Must stay after `temp`: its initialiser reads temp.path(), and members are built in
    // declaration order.
    fs::path root = temp.path() / "root";
};

TEST_F(ClasspathTest, LoaderLibrariesFirstThenTheDocumentsOnceEachThenTheGameJar) {
    lay_out(root, {"a/a.jar", "b/b.jar"});
    const fs::path loader = root / "fabric/loader.jar";
    testing::write_file(loader, "loader");
    const std::string game = (root / "versions/1.21.4/1.21.4.jar").string();
    // a/a.jar is listed twice and must come out once. The n/n jar is never written to disk, so
    // success also shows that its rules drop it instead of reporting a missing file.
    const auto cp = classpath(json::array({library("a/a.jar"), library("b/b.jar"), library("a/a.jar"),
                                           library("n/n-natives-windows.jar", {{"natives", {{"windows", "x"}}}, {"rules", windows_only()["rules"]}})}),
                              {loader, root / "versions/1.21.4/1.21.4.jar"});
    ASSERT_TRUE(cp) << cp.error();
    // The game jar stays last even when a loader library names the same file.
    EXPECT_EQ(*cp, loader.string() + ":" + game + ":" + (root / "libraries/a/a.jar").string() + ":" +
                       (root / "libraries/b/b.jar").string() + ":" + game);
}

TEST_F(ClasspathTest, RefusesWhatItCannotPutOnTheClasspath) {
    // u/U.JAR is written too, so its refusal comes from the upper-case extension and not from a
    // missing file.
    lay_out(root, {"a/a.jar", "u/U.JAR"});
    struct Case {
        json libraries;
        const char* text;
    };
    const Case cases[] = {
        {json(), "Brak listy bibliotek."},
        {json::array({{{"name", "x"}}}), "Nieprawidłowa biblioteka."},
        {json::array({{{"downloads", {{"artifact", {{"path", 7}}}}}}}), "Nieprawidłowa biblioteka."},
        {json::array({library("u/U.JAR")}), "Nieobsługiwany format biblioteki."},
        {json::array({library("../a.jar")}), "Nieobsługiwany format biblioteki."},
        {json::array({library("a/a.jar", {{"natives", {{"linux", "natives-linux"}}}})}), "Nieobsługiwany format biblioteki."},
        {json::array({library("m/missing.jar")}), "Brak zweryfikowanej biblioteki."},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(classpath(c.libraries)), c.text) << c.libraries.dump();
    // The jar stays in place through the loop, so those cases fail on their libraries alone. An
    // empty array is a valid list, unlike the null of the first case, so here the missing game jar
    // is what gets reported.
    fs::remove(root / "versions/1.21.4/1.21.4.jar");
    EXPECT_EQ(error_of(classpath(json::array())), "Brak zweryfikowanego pliku Minecraft.");
}

// The folders are really created on the host, so its file system must allow ':' and '"' in names,
// which Windows does not.
TEST_F(ClasspathTest, AnEntryHoldingTheSeparatorIsQuotedOnlyWhereJavaReadsQuotes) {
    for (const char* folder : {"semi;colon", "co:lon", "quo\"te"}) {
        const fs::path at = temp.path() / folder;
        lay_out(at, {"a/a.jar"});
        const json libraries = json::array({library("a/a.jar")});
        const auto windows = build_classpath(at, {{"libraries", libraries}}, "1.21.4", {}, platform::kWindowsX64);
        const auto on_linux = build_classpath(at, {{"libraries", libraries}}, "1.21.4", {}, platform::kLinuxX64);
        const std::string name = folder;
        if (name == "semi;colon") {
            // Both entries hold the ';', so each is quoted and a bare ';' joins them. A refusal
            // becomes an empty string through value_or and fails the comparison.
            EXPECT_EQ(windows.value_or(""), "\"" + (at / "libraries/a/a.jar").string() + "\";\"" +
                                                 (at / "versions/1.21.4/1.21.4.jar").string() + "\"");
            EXPECT_TRUE(on_linux) << on_linux.error();
        } else if (name == "co:lon") {
            // On Linux the ':' would split the path into two entries and quotes would not protect
            // it, so the build is refused; on Windows it separates nothing.
            EXPECT_TRUE(windows) << windows.error();
            EXPECT_EQ(error_of(on_linux), "Nie można przygotować ścieżki bibliotek.");
        } else {
            // A '"' separates entries on neither target, yet both refuse it.
            EXPECT_EQ(error_of(windows), "Nie można przygotować ścieżki bibliotek.");
            EXPECT_EQ(error_of(on_linux), "Nie można przygotować ścieżki bibliotek.");
        }
    }
}

TEST(GameArguments, FollowTheDocumentForTheLogConfigurationAndTheOptionalPairs) {
    testing::TempFolder temp;
    const fs::path root = temp.path();
    testing::write_file(root / "assets/log_configs/client.xml", "<x/>");
    GameCommand command{root, root / "instances/a", root / "instances/a/nolt-natives/N", root / "java",
                        "1.21.4", 16, "main.Class", "19", "cp", {"token", "Player", "uuid", "", "client-id"}};
    const json logging = {{"client", {{"file", {{"id", "client.xml"}}}}}};
    const json both = {{"game", json::array({"--clientId", "--xuid", {{"value", "--demo"}}})}};

    auto args = game_arguments(command, {{"logging", logging}, {"arguments", both}});
    ASSERT_TRUE(args) << args.error();
    EXPECT_EQ((*args)[0], "-Xmx16G");
    // The log property follows the items at 0 to 6 and moves -cp from 7 to 8; the later call
    // without logging finds -cp at 7.
    EXPECT_EQ((*args)[7], "-Dlog4j.configurationFile=" + (root / "assets/log_configs/client.xml").string());
    EXPECT_EQ((*args)[8], "-cp");
    // An empty Xbox id never gives --xuid, even when the document lists it.
    EXPECT_EQ(std::vector<std::string>(args->end() - 6, args->end()),
              (std::vector<std::string>{"--clientId", "client-id", "--userType", "msa", "--versionType", "release"}));

    command.session.xuid = "2535";
    args = game_arguments(command, {{"arguments", both}});
    ASSERT_TRUE(args);
    EXPECT_EQ((*args)[6], "-Dminecraft.launcher.version=1.0.0");
    EXPECT_EQ((*args)[7], "-cp");
    // The user type and version type pairs fill the last four places, so this range holds the two
    // optional pairs.
    EXPECT_EQ(std::vector<std::string>(args->end() - 8, args->end() - 4),
              (std::vector<std::string>{"--clientId", "client-id", "--xuid", "2535"}));
    // Conditional arguments (objects) are not looked into.
    EXPECT_FALSE(has_game_argument({{"arguments", both}}, "--demo"));
    EXPECT_FALSE(has_game_argument(json::object(), "--clientId"));
    args = game_arguments(command, json::object());
    ASSERT_TRUE(args);
    // Seven properties, -cp, the classpath, the main class and nine pairs.
    EXPECT_EQ(args->size(), 28u);
    // The session still holds a client id here; the pair is absent because the empty document does
    // not list it.
    EXPECT_EQ(std::count(args->begin(), args->end(), "--clientId"), 0);

    // An id that climbs out of the log_configs folder is refused as malformed, while a plain name
    // with no file behind it is reported as missing.
    const json unsafe = {{"logging", {{"client", {{"file", {{"id", "../x"}}}}}}}};
    const json absent = {{"logging", {{"client", {{"file", {{"id", "gone.xml"}}}}}}}};
    EXPECT_EQ(error_of(game_arguments(command, unsafe)), "Nieprawidłowa konfiguracja logów.");
    EXPECT_EQ(error_of(game_arguments(command, absent)), "Brak konfiguracji logów.");
    // A `client` that is not an object does not make the call fail.
    EXPECT_TRUE(game_arguments(command, {{"logging", {{"client", "not an object"}}}}));
}

}  // namespace
}  // namespace nolt::game_launch
