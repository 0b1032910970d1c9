/*
 * Lists the mods, resource packs and shader packs of an instance and turns the result into JSON.
 * inspect_instance goes on only while the instance folder and its instance file exist; an absent
 * one ends the inspection early without an error. Both kinds of listing read their folder through
 * walk_folder, which hands over entries in directory order, and then filter and sort them. A read
 * error or an overfull folder refuses the whole result, so a caller does not get a partial list.
 */
#include "instance_store/listing.hpp"

#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/text.hpp"
#include "instance_store/store.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEnabledSuffix = ".jar";
constexpr std::string_view kDisabledSuffix = ".jar.disabled";
constexpr std::string_view kPackSuffix = ".zip";
// Longest enabled name whose disabled form still passes the file-name rule.
constexpr std::size_t kMaxSwitchableEnabledBytes = 171;

// `suffix` must be given in lower case, as only the name is folded: "A.JAR" matches ".jar". The
// name must be longer than the suffix, so a file called just ".jar" does not match.
bool ends_with_lower(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && ascii_lower(name.substr(name.size() - suffix.size())) == suffix;
}

enum class EntryKind { directory, regular, other };

struct DirEntry {
    std::string name;
    EntryKind kind;
    std::uint64_t bytes;
};

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// Reads the entries of `folder` with their own attributes (links not
// followed), calling `take` for each; the 2001st entry is `too_many`.
Result<void> walk_folder(const fs::path& folder, const char* too_many,
                         const std::function<void(const DirEntry&)>& take) {
    // closedir is not called on a null pointer, so a failed opendir closes nothing, while each
    // later return closes the folder.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return fail(errno_text(errno));
    std::size_t count = 0;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each round because the calls below may have left it set.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return fail(errno_text(errno));
            return {};
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Counts entries of every kind, also those passed over later, so 2001 text files refuse a
        // folder that holds no mod.
        if (++count > kMaxFolderEntries) return fail(too_many);
        struct stat st {};
        // Looks the name up in the folder already open, not by its path again. An entry that
        // vanishes between readdir and this call fails the whole listing.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno_text(errno));
        // The JSON library throws by default when it writes invalid UTF-8, so such a name is left
        // out here.
        if (!is_valid_utf8(name)) continue;
        const EntryKind kind = S_ISDIR(st.st_mode) ? EntryKind::directory
                               : S_ISREG(st.st_mode) ? EntryKind::regular
                                                     : EntryKind::other;
        take(DirEntry{std::string(name), kind, static_cast<std::uint64_t>(st.st_size)});
    }
}

template <class Entry>
void sort_by_name(std::vector<Entry>& entries) {
    // Stable, so names that differ only in case, such as "A.jar" and "a.jar", keep their directory
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return compare_names_ignoring_ascii_case(a.name, b.name);
    });
}

Result<std::vector<ModFileEntry>> list_mods(const fs::path& folder) {
    std::vector<ModFileEntry> mods;
    NOLT_TRY(const bool present, check_instance_dir_or_absent(folder));
    if (!present) return mods;
    NOLT_TRY_VOID(walk_folder(folder, kTooManyModsMessage, [&](const DirEntry& entry) {
        // Folders, links and other special entries are passed over.
        if (entry.kind != EntryKind::regular) return;
        const ModFileState state = mod_file_state(entry.name);
        if (state == ModFileState::not_a_mod) return;
        const bool enabled = state == ModFileState::enabled;
        // ".disabled" adds 9 bytes, so an enabled name of 171 bytes grows to 180. A longer enabled
        // name is still listed, but as not manageable; a disabled one has only the file-name rule
        // to pass.
        const bool manageable =
            is_safe_file_name(entry.name) && (!enabled || entry.name.size() <= kMaxSwitchableEnabledBytes);
        mods.push_back(ModFileEntry{entry.name, entry.bytes, enabled, manageable});
    }));
    sort_by_name(mods);
    return mods;
}

nlohmann::ordered_json packs_json(const std::vector<PackFileEntry>& packs) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& pack : packs) {
        out.push_back({{"name", pack.name},
                       {"bytes", pack.bytes ? nlohmann::ordered_json(*pack.bytes) : nlohmann::ordered_json(nullptr)},
                       {"isFolder", pack.is_folder}});
    }
    return out;
}

}  // namespace

// The two suffixes exclude each other: "a.jar.disabled" does not end in ".jar". A name such as
// "a.jar.old" is no mod.
ModFileState mod_file_state(std::string_view name) {
    if (ends_with_lower(name, kDisabledSuffix)) return ModFileState::disabled;
    if (ends_with_lower(name, kEnabledSuffix)) return ModFileState::enabled;
    return ModFileState::not_a_mod;
}

// True when `a` sorts before `b`, as std::stable_sort needs: "Map" comes before "mapper" because
// the shorter of two equal beginnings wins, and "Map" against "map" is false both ways. Bytes
// compare as unsigned, so non-ASCII letters follow all ASCII ones.
bool compare_names_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        auto lower = [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
        };
        const unsigned char x = lower(a[i]);
        const unsigned char y = lower(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Unlike in the mod list, a folder counts here, whatever its name, and carries no size. A link is
// neither a folder nor a regular file to walk_folder and is left out.
Result<std::vector<PackFileEntry>> list_pack_folder(const fs::path& folder) {
    std::vector<PackFileEntry> packs;
    NOLT_TRY(const bool present, check_instance_dir_or_absent(folder));
    if (!present) return packs;
    NOLT_TRY_VOID(walk_folder(folder, kTooManyPacksMessage, [&](const DirEntry& entry) {
        if (entry.kind == EntryKind::directory) {
            packs.push_back(PackFileEntry{entry.name, std::nullopt, true});
        } else if (entry.kind == EntryKind::regular && ends_with_lower(entry.name, kPackSuffix)) {
            packs.push_back(PackFileEntry{entry.name, entry.bytes, false});
        }
    }));
    sort_by_name(packs);
    return packs;
}

Result<InstanceInfo> inspect_instance(const fs::path& game_root, std::string_view id) {
    NOLT_TRY(const fs::path folder, instance_dir(game_root, id));
    InstanceInfo info;
    info.path = path_text(folder);
    NOLT_TRY(const auto found, find_instance_dir(game_root, id));
    if (!found) return info;
    NOLT_TRY(info.prepared, check_plain_file_or_absent(folder / kInstanceFileName));
    // Without the instance file the three folders are not read, even when they hold files.
    if (!info.prepared) return info;
    NOLT_TRY(info.mods, list_mods(folder / "mods"));
    NOLT_TRY(info.resourcepacks, list_pack_folder(folder / "resourcepacks"));
    NOLT_TRY(info.shaderpacks, list_pack_folder(folder / "shaderpacks"));
    return info;
}

nlohmann::ordered_json instance_info_json(const InstanceInfo& info) {
    auto mods = nlohmann::ordered_json::array();
    for (const auto& mod : info.mods) {
        mods.push_back(
            {{"name", mod.name}, {"bytes", mod.bytes}, {"enabled", mod.enabled}, {"manageable", mod.manageable}});
    }
    return nlohmann::ordered_json{{"path", info.path},
                                  {"prepared", info.prepared},
                                  {"mods", std::move(mods)},
                                  {"resourcepacks", packs_json(info.resourcepacks)},
                                  {"shaderpacks", packs_json(info.shaderpacks)}};
}

}  // namespace nolt::instance_store
