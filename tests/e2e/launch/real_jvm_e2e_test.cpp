// The launch on a real JVM: Debian's Java 17, packed as a Temurin runtime and
// installed through the queue, runs a game class compiled here with javac
// into the client jar. The class loads a class of one of the release's
// library jars (so the classpath's order and separator must really work),
// writes its arguments, system properties and environment to its working
// folder and exits with the code it finds there.
#include "e2e/launch/launch_scene.hpp"

#include <sys/wait.h>

#include <map>
#include <sstream>

namespace nolt::e2e {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kGreetingSource = R"(package org.example.lib0;
public final class Greeting {
    public static String text() { return "hello from lib0"; }
}
)";

constexpr const char* kMainSource = R"(package net.minecraft.client.main;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;

public final class Main {
    private static String escaped(String text) { return text.replace("\\", "\\\\").replace("\n", "\\n"); }

    public static void main(String[] args) throws Exception {
        Path folder = Path.of(System.getProperty("user.dir"));
        StringBuilder out = new StringBuilder();
        out.append("greeting ").append(org.example.lib0.Greeting.text()).append('\n');
        out.append("heap ").append(Runtime.getRuntime().maxMemory()).append('\n');
        for (String arg : args) out.append("arg ").append(escaped(arg)).append('\n');
        for (String name : new TreeSet<>(System.getProperties().stringPropertyNames())) {
            out.append("property ").append(name).append('=').append(escaped(System.getProperty(name))).append('\n');
        }
        for (Map.Entry<String, String> e : new TreeMap<>(System.getenv()).entrySet()) {
            out.append("env ").append(e.getKey()).append('=').append(escaped(e.getValue())).append('\n');
        }
        Path part = folder.resolve("real-game.part");
        Files.writeString(part, out);
        Files.move(part, folder.resolve("real-game.txt"), StandardCopyOption.ATOMIC_MOVE);
        System.exit(Integer.parseInt(Files.readString(folder.resolve("real-game-exit")).trim()));
    }
}
)";

struct GameJars {
    std::string client;
    std::string library;
};

fakeworld::ArchiveEntry jar_entry(std::string name, std::string data) {
    fakeworld::ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

// The two classes compiled once per run with the JDK's javac, each packed in its jar.
const GameJars& game_jars() {
    static const GameJars jars = [] {
        const fs::path folder = fs::temp_directory_path() / ("nolt-real-game-" + std::to_string(::getpid()));
        fs::create_directories(folder / "src" / "net/minecraft/client/main");
        fs::create_directories(folder / "src" / "org/example/lib0");
        testing::write_file(folder / "src/net/minecraft/client/main/Main.java", kMainSource);
        testing::write_file(folder / "src/org/example/lib0/Greeting.java", kGreetingSource);
        const std::string command = "'" NOLT_TEST_JDK_HOME "/bin/javac' --release 17 -d '" + (folder / "classes").string() +
                                    "' '" + (folder / "src/net/minecraft/client/main/Main.java").string() + "' '" +
                                    (folder / "src/org/example/lib0/Greeting.java").string() + "'";
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("javac failed: " + command);
        GameJars out;
        out.client = fakeworld::make_zip({jar_entry("net/minecraft/client/main/Main.class",
                                                    testing::read_file(folder / "classes/net/minecraft/client/main/Main.class"))});
        out.library = fakeworld::make_zip(
            {jar_entry("org/example/lib0/Greeting.class", testing::read_file(folder / "classes/org/example/lib0/Greeting.class"))});
        fs::remove_all(folder);
        return out;
    }();
    return jars;
}

// A 1.20.x-shaped release for Java 17 whose game is the compiled class.
fakeworld::MojangSpec real_game_spec() {
    fakeworld::MojangSpec spec = vanilla_spec();
    spec.version = "1.20.1";
    spec.asset_index_id = "5";
    spec.java_major = 17;
    spec.client_jar = game_jars().client;
    spec.library_contents[0] = game_jars().library;
    spec.game_arguments = json::array({"--username", "${auth_player_name}", "--clientId", "${clientid}", "--xuid",
                                       "${auth_xuid}", {{"rules", json::array()}, {"value", "--demo"}}});
    return spec;
}

struct RealGameRecord {
    std::string greeting;
    std::uint64_t heap = 0;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> properties;
    std::map<std::string, std::string> environment;
};

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out.push_back(text[i + 1] == 'n' ? '\n' : text[i + 1]);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

RealGameRecord read_real_game(const fs::path& file) {
    RealGameRecord record;
    std::istringstream lines(testing::read_file(file));
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = line.substr(space + 1);
        const auto eq = rest.find('=');
        if (kind == "greeting") record.greeting = rest;
        if (kind == "heap") record.heap = std::stoull(rest);
        if (kind == "arg") record.arguments.push_back(unescaped(rest));
        if (kind == "property") record.properties[rest.substr(0, eq)] = unescaped(rest.substr(eq + 1));
        if (kind == "env") record.environment[rest.substr(0, eq)] = unescaped(rest.substr(eq + 1));
    }
    return record;
}

class RealJvmLaunch : public LaunchScene {
protected:
    RealJvmLaunch() : LaunchScene(real_game_spec()) {}

    void SetUp() override {
        LaunchScene::SetUp();
        const fs::path package = NOLT_DEBIAN_JRE_PACKAGE;
        ASSERT_TRUE(fs::exists(package)) << package << " is missing: scripts/bootstrap installs openjdk-17-jdk-headless";
        const json release = json::parse(testing::read_file(NOLT_DEBIAN_JRE_RELEASE));
        adoptium_.publish(17, release["release_name"], release["openjdk_version"], release["java_version"]);
        adoptium_.use_archive(17, testing::read_file(package));
        adoptium_.serve();
        openjdk_version_ = release["openjdk_version"];
    }

    std::string openjdk_version_;
};

TEST_F(RealJvmLaunch, AReleaseForJava17RunsItsGameClassWithTheLaunchersCommandLine) {
    REQUIRE_KEYRING();
    ready_vanilla("real", "17");
    const fs::path folder = instance_folder("real");
    const fs::path root = game_root();

    struct Case {
        int exit_code;
        const char* state;
    };
    for (const Case c : {Case{0, "exited"}, Case{3, "error"}}) {
        fs::remove(folder / "real-game.txt");
        testing::write_file(folder / "real-game-exit", std::to_string(c.exit_code) + "\n");
        const json started = ok("nolt_game_launch", {{"id", "real"}, {"allowMods", false}});
        ASSERT_EQ(started["state"], "running") << started.dump();
        const json ended = wait_for_game_end();
        EXPECT_EQ(ended["state"], c.state);
        EXPECT_EQ(ended["exitCode"], c.exit_code);
        EXPECT_EQ(ended["startedAt"], started["startedAt"]);
        ASSERT_TRUE(fs::exists(folder / "real-game.txt")) << "the game class never ran";
        const RealGameRecord game = read_real_game(folder / "real-game.txt");

        // The class of the library jar was found through the classpath.
        EXPECT_EQ(game.greeting, "hello from lib0");
        const std::string natives = game.properties.at("java.library.path");
        EXPECT_EQ(fs::path(natives).parent_path(), folder / "nolt-natives");
        EXPECT_EQ(fs::path(natives).filename().string().size(), 43u);
        for (const char* name : {"jna.tmpdir", "org.lwjgl.system.SharedLibraryExtractPath", "io.netty.native.workdir"}) {
            EXPECT_EQ(game.properties.at(name), natives) << name;
        }
        EXPECT_EQ(game.properties.at("minecraft.launcher.brand"), "NOLT");
        EXPECT_EQ(game.properties.at("minecraft.launcher.version"), "1.0.0");
        EXPECT_EQ(game.properties.at("log4j.configurationFile"), (root / "assets/log_configs/client-1.21.2.xml").string());
        EXPECT_EQ(game.properties.at("java.class.path"),
                  (root / "libraries/org/example/lib0/1.0/lib0-1.0.jar").string() + ":" +
                      (root / "libraries/org/example/lib1/1.0/lib1-1.0.jar").string() + ":" +
                      (root / "libraries/org/example/lib2/1.0/lib2-1.0.jar").string() + ":" +
                      (root / "versions/1.20.1/1.20.1.jar").string());
        EXPECT_EQ(game.properties.at("java.runtime.version").rfind(openjdk_version_.substr(0, 2), 0), 0u);
        EXPECT_EQ(game.properties.at("user.dir"), folder.string());
        for (const char* name : kJavaVariables) EXPECT_FALSE(game.environment.contains(name)) << name;

        ASSERT_EQ(game.arguments.size(), 22u) << json(game.arguments).dump();
        EXPECT_EQ(std::vector<std::string>(game.arguments.begin(), game.arguments.begin() + 13),
                  (std::vector<std::string>{"--username", fakeworld::AccountWorld::kProfileName, "--version", "1.20.1",
                                            "--gameDir", folder.string(), "--assetsDir", (root / "assets").string(),
                                            "--assetIndex", "5", "--uuid", fakeworld::AccountWorld::kProfileId,
                                            "--accessToken"}));
        EXPECT_TRUE(game.arguments[13].starts_with("fake-"));
        EXPECT_EQ(std::vector<std::string>(game.arguments.begin() + 14, game.arguments.end()),
                  (std::vector<std::string>{"--clientId", fakeworld::AccountWorld::kClientId, "--xuid",
                                            fakeworld::AccountWorld::kXuid, "--userType", "msa", "--versionType",
                                            "release"}));
        // The profile's 4 GB became the JVM's heap limit.
        EXPECT_GT(game.heap, 3ull << 30);
        EXPECT_LE(game.heap, 4ull << 30);
        EXPECT_TRUE(natives_folders("real").empty());
    }
}

}  // namespace
}  // namespace nolt::e2e
