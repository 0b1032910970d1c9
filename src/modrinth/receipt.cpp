/*
 * Keeps the record of which Modrinth file belongs to which project in an instance, and compares
 * that record and the folder with a file about to go in. Reading goes through parse_receipt for
 * the shape and is_valid_receipt for the values, and a receipt that fails either is an error, not
 * an absent one. check_existing_mod returns the two paths an install needs and whether the file is
 * already there.
 */
#include "modrinth/receipt.hpp"

#include "core/atomic_write.hpp"
#include "core/bounded_read.hpp"
#include "core/digest.hpp"
#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "instance_store/store.hpp"
#include "modrinth/api.hpp"
#include "modrinth/mod_checks.hpp"

namespace nolt::modrinth {

Result<std::filesystem::path> receipt_path(const std::filesystem::path& game_root, std::string_view instance_id,
                                           std::string_view project_id) {
    NOLT_TRY(const auto folder, instance_store::instance_folder(game_root, instance_id, "instance"));
    return join_safe_relative_path(folder, fill_template("modrinth/{}.json", {project_id}));
}

// Checks only that the four fields exist and are text; callers must still pass the result to
// is_valid_receipt before using the file name in a path.
Result<Receipt> parse_receipt(std::string_view bytes) {
    NOLT_TRY(const nlohmann::json value, json::parse(bytes));
    // A receipt that is not the four-text object is as unreadable as bad
    // JSON, and is worded the reader's way, placed at the end of the text.
    const auto field = [&](std::string_view key) -> Result<std::string> {
        // Tested inside the lambda, so the first field asked for already reports a value that is
        // not an object.
        if (!value.is_object()) return fail("invalid type: expected a receipt object" + json::place(bytes, bytes.size()));
        const auto* found = json::find_member(value, key);
        if (!found) return fail(fill_template("missing field `{}`", {key}) + json::place(bytes, bytes.size()));
        if (!found->is_string())
            return fail(fill_template("invalid type: field `{}` is not a string", {key}) +
                        json::place(bytes, bytes.size()));
        return found->get<std::string>();
    };
    Receipt receipt;
    NOLT_TRY(receipt.project, field("project"));
    NOLT_TRY(receipt.version_id, field("version_id"));
    NOLT_TRY(receipt.filename, field("filename"));
    NOLT_TRY(receipt.sha512, field("sha512"));
    return receipt;
}

// The project must match the one asked for, so a receipt copied under another project's name is
// refused. The file name is later joined to the "mods" folder, hence the safe-name test; the
// ending may be in any case, such as .JAR.
bool is_valid_receipt(const Receipt& receipt, std::string_view project_id) {
    return receipt.project == project_id && is_modrinth_id(receipt.version_id) &&
           is_safe_file_name(receipt.filename) && ascii_lower(receipt.filename).ends_with(".jar") &&
           is_hex(receipt.sha512, kSha512HexDigits);
}

Result<std::optional<Receipt>> read_mod_receipt(const std::filesystem::path& game_root, std::string_view instance_id,
                                                std::string_view project_id) {
    // The id becomes part of the receipt's path, so its form is checked first.
    if (!is_modrinth_id(project_id)) return fail(kBadModProjectMessage);
    NOLT_TRY(const auto path, receipt_path(game_root, instance_id, project_id));
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return std::optional<Receipt>();
    NOLT_TRY(const std::string bytes, read_capped_file(path, kMaxReceiptBytes));
    NOLT_TRY(Receipt receipt, parse_receipt(bytes));
    if (!is_valid_receipt(receipt, project_id)) return fail(kBadInstalledReceiptMessage);
    return std::optional<Receipt>(std::move(receipt));
}

Result<ExistingModCheck> check_existing_mod(const std::filesystem::path& game_root, std::string_view instance_id,
                                            std::string_view project_id, const ModFile& file) {
    NOLT_TRY(const auto instance, instance_store::instance_folder(game_root, instance_id, "instance"));
    NOLT_TRY(const auto mods, instance_store::instance_folder(game_root, instance_id, "mods"));
    ExistingModCheck check;
    NOLT_TRY(check.receipt_path, join_safe_relative_path(instance, fill_template("modrinth/{}.json", {project_id})));
    NOLT_TRY(const bool has_receipt, check_plain_file_or_absent(check.receipt_path));
    if (has_receipt) {
        NOLT_TRY(const std::string bytes, read_capped_file(check.receipt_path, kMaxReceiptBytes));
        NOLT_TRY(const Receipt previous, parse_receipt(bytes));
        if (!is_valid_receipt(previous, project_id)) return fail(kBadPreviousReceiptMessage);
        // A changed file name would leave two versions of one mod side by side, so the old file
        // must be gone or renamed first. With an unchanged name, the content checks below decide.
        if (previous.filename != file.filename) {
            NOLT_TRY(const bool old_active, check_plain_file_or_absent(mods / previous.filename));
            if (old_active) return fail(kPreviousVersionActiveMessage);
        }
    }
    check.target_path = mods / file.filename;
    // For core.jar this looks for core.jar.disabled. It comes before the match, so a switched-off
    // copy refuses the install even when an active one is present.
    NOLT_TRY(const bool switched_off, check_plain_file_or_absent(mods / fill_template("{}.disabled", {file.filename})));
    if (switched_off) return fail(kFileSwitchedOffMessage);
    NOLT_TRY(check.reused, mod_file_matches(check.target_path, file));
    if (!check.reused) {
        // A failed match means either no file or a different one; this second look tells them
        // apart, and only an absent target may go on to a download.
        NOLT_TRY(const bool taken, check_plain_file_or_absent(check.target_path));
        if (taken) return fail(fill_template(kOtherContentMessage, {file.filename}));
    }
    return check;
}

// A missing file is a plain false, while a file that cannot be examined is an error. Size is
// compared first, so a file of another length is never read or hashed.
Result<bool> mod_file_matches(const std::filesystem::path& path, const ModFile& file) {
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return fail(error.message());
    if (size != file.size) return false;
    NOLT_TRY(const std::string bytes, read_capped_file(path, kModFileCap));
    return sha512_hex(bytes) == file.sha512;
}

// The keys must stay the four that parse_receipt asks for, or later plans and installs for this
// project would fail on the receipt.
Result<void> write_mod_receipt(const std::filesystem::path& path, std::string_view project_id,
                               std::string_view version_id, const ModFile& file) {
    nlohmann::ordered_json receipt;
    receipt["project"] = project_id;
    receipt["version_id"] = version_id;
    receipt["filename"] = file.filename;
    receipt["sha512"] = file.sha512;
    return write_file_atomically(path, receipt.dump(2));
}

}  // namespace nolt::modrinth
