#include "modrinth/receipt.hpp"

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

Result<Receipt> parse_receipt(std::string_view bytes) {
    NOLT_TRY(const nlohmann::json value, json::parse(bytes));
    // A receipt that is not the four-text object is as unreadable as bad
    // JSON, and is worded the reader's way, placed at the end of the text.
    const auto field = [&](std::string_view key) -> Result<std::string> {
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

bool is_valid_receipt(const Receipt& receipt, std::string_view project_id) {
    return receipt.project == project_id && is_modrinth_id(receipt.version_id) &&
           is_safe_file_name(receipt.filename) && ascii_lower(receipt.filename).ends_with(".jar") &&
           is_hex(receipt.sha512, kSha512HexDigits);
}

Result<std::optional<Receipt>> read_mod_receipt(const std::filesystem::path& game_root, std::string_view instance_id,
                                                std::string_view project_id) {
    if (!is_modrinth_id(project_id)) return fail(kBadModProjectMessage);
    NOLT_TRY(const auto path, receipt_path(game_root, instance_id, project_id));
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return std::optional<Receipt>();
    NOLT_TRY(const std::string bytes, read_capped_file(path, kMaxReceiptBytes));
    NOLT_TRY(Receipt receipt, parse_receipt(bytes));
    if (!is_valid_receipt(receipt, project_id)) return fail(kBadInstalledReceiptMessage);
    return std::optional<Receipt>(std::move(receipt));
}

}  // namespace nolt::modrinth
