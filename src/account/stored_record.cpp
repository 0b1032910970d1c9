/*
 * Turns the text of a stored session record into separate fields, refusing only text that is too
 * long or not JSON. A missing or mistyped member just leaves its field at the default, so a caller
 * has to check the fields it needs.
 */
#include "account/stored_record.hpp"

#include "account/vault.hpp"

namespace nolt::account {
namespace {

constexpr std::size_t kLongestXuid = 24;

// Accepts any JSON type, so it can be called even when the record is an array or a number.
std::optional<std::string> text_member(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    const auto found = record.find(key);
    if (found == record.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::optional<StoredRecord> read_stored_record(std::string_view text) {
    // A longer value is never parsed.
    if (text.size() > kVaultRecordLimit) return std::nullopt;
    StoredRecord record;
    // The `false` turns parse exceptions off; bad text yields a discarded value instead.
    record.document = nlohmann::json::parse(text, nullptr, false);
    if (record.document.is_discarded()) return std::nullopt;
    const auto& doc = record.document;
    if (doc.is_object()) {
        const auto flag = doc.find("auto");
        record.auto_restore = flag != doc.end() && flag->is_boolean() && flag->get<bool>();
        const auto until = doc.find("until");
        // A negative number or a fraction such as 60.5 is not unsigned and leaves 0.
        if (until != doc.end() && until->is_number_unsigned()) record.until = until->get<std::uint64_t>();
    }
    record.renewable = text_member(doc, "kind") == "renewable";
    record.client = text_member(doc, "client");
    record.name = text_member(doc, "name");
    record.uuid = text_member(doc, "uuid");
    if (auto xuid = text_member(doc, "xuid"); xuid && xuid->size() <= kLongestXuid && xuid->find_first_not_of("0123456789") == std::string::npos) {
        record.xuid = std::move(*xuid);
    }
    return record;
}

}  // namespace nolt::account
