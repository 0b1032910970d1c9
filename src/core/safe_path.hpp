// Joining outside relative paths under a data root.
#pragma once
#include "core/result.hpp"
#include "platform/file_system.hpp"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace nolt {

// Longest relative path, in bytes.
inline constexpr std::size_t kMaxRelativePathBytes = 512;

// A write target under `root`: the root and every folder on the way are made
// plain directories (created when missing); the target must be absent or a
// plain file. Creates nothing at the target itself.
Result<std::filesystem::path> join_safe_relative_path(const std::filesystem::path& root, std::string_view relative);

// A write target inside a folder that is held open: `name` is looked up in
// `folder`, never through the path again.
struct HeldTarget {
    std::shared_ptr<const platform::Fd> folder;
    std::string name;
    std::filesystem::path path;  // root / relative, for messages and callers that need it
    // True for exactly one join of each folder over the table's life (the
    // first that found its target there), so one caller can tidy the folder
    // before working in it.
    bool first_in_folder = false;
};

// join_safe_relative_path for many targets under one root, from several
// threads: the root and each folder on the way are checked (and made when
// missing) once, then held open, and every later target in them is looked
// up relative to the held folder. A folder swapped for a link after its check
// cannot redirect a held one. A failed check is not remembered, so asking
// again checks again. At most kMaxHeld folders stay open; beyond that the
// held ones are let go and walked again when next needed.
class HeldFolders {
public:
    static constexpr std::size_t kMaxHeld = 64;

    explicit HeldFolders(std::filesystem::path root) : root_(std::move(root)) {}

    // The same checks and messages as join_safe_relative_path.
    Result<HeldTarget> join(std::string_view relative);

private:
    // Walks (and holds) a folder that is not held yet; called under the unique lock.
    Result<std::shared_ptr<const platform::Fd>> walk(std::string_view relative_folder);

    const std::filesystem::path root_;
    // Shared while a held folder is looked up, unique while one is walked.
    std::shared_mutex mutex_;
    std::map<std::string, std::shared_ptr<const platform::Fd>, std::less<>> held_;
    // Every folder a target was found in; kept when held_ is let go.
    std::set<std::string, std::less<>> used_;
};

// An installed file under `root`, creating nothing: the root and every folder
// on the way must be absent or plain directories. The final entry is not
// examined; the caller reads it through a plain-file check of its own.
Result<std::filesystem::path> resolve_safe_relative_path(const std::filesystem::path& root, std::string_view relative);

}  // namespace nolt
