// The Adoptium API, the GitHub release host and the release-asset host,
// played by the fake world, with Temurin-shaped JRE packages of one target
// system for Java 8, 17 and 21: ZIP archives made with libzip for Windows x64,
// gzip-compressed tars made with libarchive for Linux x64. Each package's java
// executable is a small shell script that answers -version on standard error
// the way a real runtime does, and misbehaves on request (see FakeJavaMode).
// Linux packages carry symbolic links the way real ones do: two inside the
// root folder and two that lead out of it.
#pragma once
#include "fakeworld/fake_world.hpp"
#include "platform/target_system.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace nolt::fakeworld {

// One entry of an archive made for a test.
struct ArchiveEntry {
    std::string name;  // stored name; a trailing '/' makes a folder entry
    std::string data;
    // Unix mode (e.g. 0100755, 040755, 0120777 for a link): a ZIP records it
    // in the external attributes (none leaves them 0), a tar takes its type
    // bits as the entry type.
    std::optional<std::uint32_t> unix_mode;
    // ZIP only: written into the central directory and local header in place
    // of the real uncompressed size (for entries that lie about their size).
    std::optional<std::uint32_t> declared_size;
    bool compress = true;
    // ZIP only: the name stored as its bytes, without the UTF-8 mark (so a
    // reader takes bytes that are not UTF-8 as code page 437).
    bool raw_name = false;
    // ZIP only: made on MS-DOS with these attribute bits (0x10 folder, 0x01
    // read-only) in place of a Unix mode.
    std::optional<std::uint8_t> dos_attributes;
    // ZIP only: written over `name` in the headers once the archive is made
    // (the same number of bytes), for names the writer would refuse, such
    // as a second entry of one name.
    std::optional<std::string> stored_name;
    // Tar only: a symbolic link (or, with `hard_link`, a hard link) to this target.
    std::optional<std::string> link_target;
    bool hard_link = false;
};

// The archive bytes, entries in the given order.
std::string make_zip(const std::vector<ArchiveEntry>& entries);
std::string make_tar_gz(const std::vector<ArchiveEntry>& entries);
// The package form of `target` (ZIP or gzip-compressed tar).
std::string make_package(const platform::TargetSystem& target, const std::vector<ArchiveEntry>& entries);

// What the fake java.exe does when asked for -version.
enum class FakeJavaMode {
    normal,       // the version on standard error, exit 0
    stdout_only,  // the version on standard output, exit 0
    exit_code_1,  // the version on standard error, exit 1
    no_marker,    // exit 0 without any version line
    wrong_major,  // a version line of another major
    hang,         // never ends (until killed)
    flood,        // megabytes on both streams before the version
    long_output,  // 5,000 characters on standard error, the version among them
    linger,       // the version, then exit 0, leaving a helper that holds the pipes
    check_env,    // exit 1 naming any of the five Java variables that is set
};

// What the fake java does when it is started as the game (any first argument
// but -version). Before that it records, in its working folder,
// `nolt-game-argv` (its arguments, each ending in a NUL byte),
// `nolt-game-env` (its environment, `env -0`) and, last, `nolt-game-checks`
// ("classpath ok" or "classpath missing PATH", then "natives empty",
// "natives not-empty" or "natives absent" for the -Djava.library.path folder);
// see scripted_game.hpp for reading them.
struct GameBehaviour {
    enum class Kind {
        exit,    // exits with `code` at once
        signal,  // ends itself with the signal named `signal` ("TERM", "KILL", ...)
        wait,    // exits with `code` once `release_game` has been called
        hang,    // never ends (until killed)
    };
    Kind kind = Kind::exit;
    int code = 0;
    std::string signal = "TERM";
};

// One Temurin release as the world publishes it.
struct TemurinRelease {
    const platform::TargetSystem* target = nullptr;
    int major = 21;
    std::string release_name;     // jdk-21.0.3+9
    std::string openjdk_version;  // 21.0.3+9-LTS
    std::string java_version;     // JAVA_VERSION of the release file, 21.0.3
    // The archive's entries; filled with the Temurin shape by the world and
    // free to change before `serve`.
    std::vector<ArchiveEntry> entries;

    std::string root() const { return release_name + "-jre"; }
    std::string package_name() const;
    std::string link_path() const;  // on the GitHub host, '+' written as %2B
};

class AdoptiumWorld {
public:
    // Control files live in `world`'s scratch folder. Releases start as the
    // defaults: jdk8u412-b08, jdk-17.0.11+9 and jdk-21.0.3+9, packed for `target`.
    explicit AdoptiumWorld(FakeWorld& world, const platform::TargetSystem& target = platform::game_target_system());
    // Kills every game its java executables started.
    ~AdoptiumWorld();

    const platform::TargetSystem& target() const { return target_; }

    TemurinRelease& release(int major) { return releases_.at(major); }
    // Replaces a release by a fresh Temurin-shaped one of that name.
    TemurinRelease& publish(int major, const std::string& release_name, const std::string& openjdk_version,
                            const std::string& java_version);

    // Builds every archive and routes the API, the GitHub link (a 302 to the
    // asset host) and the asset. Call again after changing a release.
    void serve();

    // Serves these bytes as the package of `major` in place of its entries
    // (the answer still names their size and SHA-256). Takes effect on `serve`.
    void use_archive(int major, std::string bytes) { archive_overrides_[major] = std::move(bytes); }
    // Serves this text as the API answer of `major`. Takes effect on `serve`.
    void use_answer_text(int major, std::string text) { answer_overrides_[major] = std::move(text); }

    // The archive bytes and API answer of a major as last served.
    const std::string& archive(int major) const { return archives_.at(major); }
    nlohmann::json api_answer(int major) const;
    std::string api_path(int major) const;
    std::string asset_path(int major) const;  // on the release-asset host

    // Makes every fake java.exe of this world behave as `mode`.
    void set_java_mode(FakeJavaMode mode);
    // Where lingering and hanging runs write their process ids.
    std::filesystem::path pid_file() const { return control_dir_ / "java-pids"; }

    // How every game started from now on behaves (default: exit 0).
    void set_game_behaviour(const GameBehaviour& behaviour);
    // A game waiting for it (GameBehaviour::Kind::wait) exits now.
    void release_game();
    // Process ids of the games started so far, oldest first.
    std::vector<int> game_pids() const;
    std::filesystem::path game_pid_file() const { return control_dir_ / "game-pids"; }
    std::filesystem::path game_release_file() const { return control_dir_ / "game-release"; }
    // SIGKILL to every game started so far and all it started.
    void kill_games() const;

    // The Temurin-shaped entries of a release (root folder, bin, the java
    // executable, lib, the class library, release, a legal notice; for a tar
    // also its links).
    std::vector<ArchiveEntry> temurin_entries(const TemurinRelease& release) const;

    // The request path of the package link as the GitHub host sees it.
    std::string link_request_path(int major) const;

private:
    struct ServedRelease {
        std::string answer;
        std::string plain_link_path;
        std::string encoded_link_path;
        std::string asset_path;
        std::string location;
        std::shared_ptr<const std::string> archive;
    };
    struct Served {
        std::mutex mutex;
        std::map<int, ServedRelease> releases;
    };

    FakeWorld& world_;
    const platform::TargetSystem& target_;
    std::shared_ptr<Served> served_ = std::make_shared<Served>();
    bool routed_ = false;
    std::filesystem::path control_dir_;
    std::map<int, TemurinRelease> releases_;
    std::map<int, std::string> archives_;
    std::map<int, nlohmann::json> answers_;
    std::map<int, std::string> archive_overrides_;
    std::map<int, std::string> answer_overrides_;
};

// The folder of real Adoptium answers (support/real_fixtures.hpp: empty when
// absent, a throw under CI=true).
std::filesystem::path real_adoptium_fixtures();

}  // namespace nolt::fakeworld
