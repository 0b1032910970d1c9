/*
 * Renames a mod file between its enabled and disabled names in two steps, link then unlink, and
 * answers with a fresh listing. All name and presence checks come before the first change on disk,
 * so a refusal there leaves the folder as it was. The steps arrive as function pointers.
 */
#include "instance_store/mod_switch.hpp"

#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/text.hpp"
#include "instance_store/store.hpp"

#include <cerrno>
#include <unistd.h>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDisabledTail = ".disabled";

// Must be called right after the failed system call, before anything else can overwrite `errno`.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// link(2) refuses an existing target, so a file that appeared there after the
// check is never overwritten.
std::error_code hard_link(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return last_error();
    return {};
}

std::error_code remove_name(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return last_error();
    return {};
}

}  // namespace

LinkSteps system_link_steps() { return LinkSteps{hard_link, remove_name}; }

Result<InstanceInfo> set_mod_enabled(const fs::path& game_root, std::string_view id, std::string_view name,
                                     bool enabled, LinkSteps steps) {
    NOLT_TRY(const fs::path mods, instance_folder(game_root, id, "mods"));
    if (!is_safe_file_name(name)) return fail(kUnsupportedFileNameMessage);
    const ModFileState state = mod_file_state(name);
    if (state == ModFileState::not_a_mod) return fail(kNotAModMessage);
    const fs::path source = mods / std::string(name);
    NOLT_TRY(const bool present, check_plain_file_or_absent(source));
    if (!present) return fail(kModMissingMessage);
    // A mod already in the wanted state is left alone, but it must exist: the presence check comes
    // first.
    if ((state == ModFileState::enabled) == enabled) return inspect_instance(game_root, id);

    // The tail is cut by length, so its letter case doesn't matter: "Map.JAR.Disabled" has 16
    // characters, loses 9 and becomes "Map.JAR".
    const std::string new_name = enabled ? std::string(name.substr(0, name.size() - kDisabledTail.size()))
                                         : std::string(name) + std::string(kDisabledTail);
    // Adding the tail makes the name 9 characters longer, so a name that passed the first check
    // can fail this one.
    if (!is_safe_file_name(new_name)) return fail(kNewNameBadMessage);
    const fs::path target = mods / new_name;
    NOLT_TRY(const bool taken, check_plain_file_or_absent(target));
    if (taken) return fail(kTargetExistsMessage);

    // Linking before removing means the file has at least one name throughout; a failed link
    // leaves the old name untouched.
    if (const auto error = steps.link(source, target)) return fail(error.message());
    if (const auto error = steps.remove(source)) {
        // Roll back: the mod keeps only its old name.
        static_cast<void>(steps.remove(target));
        return fail(fill_template(kSwitchFailedTemplate, {error.message()}));
    }
    return inspect_instance(game_root, id);
}

}  // namespace nolt::instance_store
