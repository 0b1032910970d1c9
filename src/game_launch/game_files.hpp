// The local game-file check: the installed files of a release proven against
// what Mojang publishes now (the manifest fetched, the stored version
// document and asset index verified by SHA-1, every planned file hashed), and
// the preflight that adds the managed Java check. Repairs nothing.
#pragma once
#include "core/result.hpp"
#include "platform/target_system.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nolt::game_launch {

inline constexpr std::size_t kMaxCheckIssues = 5;

struct GameCheck {
    std::string version;
    std::uint64_t expected = 0;
    std::uint64_t verified = 0;
    std::uint64_t missing = 0;
    std::uint64_t invalid = 0;
    std::uint64_t bytes_verified = 0;
    std::optional<std::uint64_t> java_major;
    std::vector<std::string> issues;  // the first five problems in plan order

    // Every planned file verified and the Java the version needs is 17 or 21.
    bool ready_to_launch() const;
};

struct LocalVersionFiles {
    GameCheck check;
    nlohmann::json document;  // the verified version document
};

// Takes the game-files busy flag for its whole run ("Poczekaj na zakończenie
// aktualnego pobierania lub sprawdzania gry." while an install or another
// check holds it).
Result<LocalVersionFiles> check_local_version_files(const std::filesystem::path& game_root, const std::string& version,
                                                    const platform::TargetSystem& target);

// The bytes of a metadata file under the game root, refused unless it has
// `sha1` (and `size`, when given).
Result<std::string> read_verified_local_metadata(const std::filesystem::path& game_root, const std::string& relative,
                                                 std::string_view sha1, std::optional<std::uint64_t> size);

// Counts the planned files of the release that are verified, missing or different.
Result<GameCheck> verify_planned_game_files(const std::filesystem::path& game_root, const std::string& version,
                                            const nlohmann::json& document, const nlohmann::json& asset_index,
                                            const platform::TargetSystem& target);

nlohmann::ordered_json game_check_json(const GameCheck& check);

// The document's javaVersion.majorVersion when it is a non-negative integer.
std::optional<std::uint64_t> document_java_major(const nlohmann::json& document);

// The reply of nolt_preflight: exactly one of `game`/`game_error` and one of
// `java_version`/`java_error` is set.
struct Preflight {
    std::optional<GameCheck> game;
    std::optional<std::string> game_error;
    std::optional<std::string> java_version;
    std::optional<std::string> java_error;
};

// The game-file check, then the managed Java the version asks for. The caller
// holds the download queue for the whole run.
Preflight run_preflight(const std::filesystem::path& game_root, const std::filesystem::path& java_base,
                        const std::string& version, const platform::TargetSystem& target);

nlohmann::ordered_json preflight_json(const Preflight& preflight);

}  // namespace nolt::game_launch
