/*
 * Writes the receipt as JSON and reads it back without building a document tree. On reading, the
 * parser's events drive a decoder with a stack of frames for the open containers: a value first
 * asks which field it fills, is checked for type, is stored in the receipt being built, and then
 * marks its frame. Closing a record checks that it is complete. The first fault is kept with its
 * place and stops the parse, so the caller gets a whole receipt or an error. Only shape and types
 * are checked here; versions, digests and sizes are judged by the install verification.
 */
#include "loader/receipt.hpp"

#include "core/json.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

namespace nolt::loader {
namespace {

using Json = nlohmann::json;

// What the decoder is filling at one nesting level.
enum class Level { receipt_object, receipt_array, artifact_list, artifact_object, artifact_array, skipped };

// Fields of a record in declared order; the receipt has four, an artifact three.
constexpr std::array<std::string_view, 4> kReceiptFields{"game", "loader", "profile_sha256", "artifacts"};
// The index of a name is its field number in the decoder and its place in the array form: 2 is
// `bytes` here and 3 is `artifacts` above. Reordering names without changing scalar() and open()
// would put values in the wrong members.
constexpr std::array<std::string_view, 3> kArtifactFields{"rel", "sha256", "bytes"};

// Frames are created from the level alone, so the defaults are the starting state: nothing
// counted, nothing seen, no field pending.
struct Frame {
    Level level;
    std::size_t count = 0;       // elements seen (arrays) or the skip depth
    int pending = -1;            // field the next value fills (objects); -1 skips it
    unsigned seen = 0;           // bit per field already filled
};

// Decodes the receipt straight from the parser's events, so every fault can
// name the line and column where it was met.
class ReceiptDecoder final : public json::SaxHandler {
public:
    explicit ReceiptDecoder(const json::ReadProgress& progress) : progress_(progress) {}

    bool null() override { return scalar(Json(nullptr), "null"); }
    bool boolean(bool v) override {
        return scalar(Json(v), std::string("boolean `") + (v ? "true" : "false") + "`");
    }
    // The parser reports whole numbers with a minus sign here and the others through
    // number_unsigned; scalar() relies on that split to judge `bytes`.
    bool number_integer(Json::number_integer_t v) override {
        return scalar(Json(v), "integer `" + std::to_string(v) + "`");
    }
    bool number_unsigned(Json::number_unsigned_t v) override {
        return scalar(Json(v), "integer `" + std::to_string(v) + "`");
    }
    bool number_float(Json::number_float_t v, const std::string& raw) override {
        return scalar(Json(v), "floating point `" + raw + "`");
    }
    // Dumping the value adds the quotes and escapes control characters, which keeps the fault
    // message on one line.
    bool string(std::string& v) override {
        return scalar(Json(v), "string " + Json(v).dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    bool binary(Json::binary_t&) override { return refuse("unexpected binary value"); }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(std::string& k) override {
        Frame& top = stack_.back();
        // Names inside an ignored value have no meaning, so they may repeat there.
        if (top.level == Level::skipped) return true;
        const auto fields = top.level == Level::receipt_object ? std::span<const std::string_view>(kReceiptFields)
                                                               : std::span<const std::string_view>(kArtifactFields);
        // An unknown name must leave no field pending, or its value would go into the field named
        // before it.
        top.pending = -1;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] != k) continue;
            // The bit is set when a value is accepted, so a second `game` is refused at its key,
            // before its value is read.
            if (top.seen & (1u << i)) return refuse("duplicate field `" + k + "`");
            top.pending = static_cast<int>(i);
        }
        return true;
    }

    // The lexer's faults keep no expectation after the echo, and their column
    // never counts the end of the input as a character read.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        if (error_.empty()) {
            error_ = json::lexer_description(ex, false) +
                     json::place(progress_.text, std::min(position, progress_.text.size()));
        }
        return false;
    }

    // Moves the receipt out, so call it once, after the parse has ended.
    Result<Receipt> result() {
        if (!error_.empty()) return fail(error_);
        return std::move(receipt_);
    }

private:
    // Which field of which record the next value fills; -1 when it is skipped.
    struct Slot {
        Level record;
        // 0 and up is an index into the field names, -1 a value to ignore, -2 a whole record
        // rather than a field.
        int field;
    };

    // Looks at the top frame without changing it. No slot means that a positional array already
    // holds all its elements.
    std::optional<Slot> next_slot() {
        if (stack_.empty()) return Slot{Level::receipt_object, -2};  // the receipt itself
        Frame& top = stack_.back();
        switch (top.level) {
            case Level::receipt_object:
            case Level::artifact_object: return Slot{top.level, top.pending};
            case Level::receipt_array:
            case Level::artifact_array: {
                const std::size_t limit = top.level == Level::receipt_array ? kReceiptFields.size() : kArtifactFields.size();
                if (top.count >= limit) return std::nullopt;
                return Slot{top.level, static_cast<int>(top.count)};
            }
            case Level::artifact_list: return Slot{Level::artifact_list, -2};  // one artifact
            case Level::skipped: return Slot{Level::skipped, -1};
        }
        return std::nullopt;
    }

    // Marks the slot's field as filled.
    void filled() {
        // The receipt itself has no enclosing frame to mark.
        if (stack_.empty()) return;
        Frame& top = stack_.back();
        if (top.level == Level::receipt_array || top.level == Level::artifact_array) {
            top.seen |= 1u << top.count;
            ++top.count;
        } else if (top.level == Level::artifact_list) {
            ++top.count;
        } else if (top.pending >= 0) {
            top.seen |= 1u << top.pending;
        }
    }

    // Called only when next_slot() gave nothing, so the top frame exists and is one of the two
    // array forms. The fifth element of a receipt array ends here.
    bool too_long() {
        const bool receipt = stack_.back().level == Level::receipt_array;
        return refuse(std::string("invalid length, expected struct ") + (receipt ? "Receipt with 4" : "Artifact with 3") +
                      " elements");
    }

    std::string expected_record(Level record) const {
        return record == Level::artifact_list ? "struct Artifact" : "struct Receipt";
    }

    // Stores one plain value. Null gets no special treatment: for a known field it is refused as a
    // wrong type, under an unknown key it is ignored.
    bool scalar(const Json& value, const std::string& described) {
        auto slot = next_slot();
        if (!slot) return too_long();
        if (slot->record == Level::skipped || slot->field == -1) return true;
        if (slot->field == -2) return refuse("invalid type: " + described + ", expected " + expected_record(slot->record));
        const bool receipt = slot->record == Level::receipt_object || slot->record == Level::receipt_array;
        if (receipt) {
            if (slot->field == 3) return refuse("invalid type: " + described + ", expected a sequence");
            if (!value.is_string()) return refuse("invalid type: " + described + ", expected a string");
            // Field 3 was refused above, so the index is 0 to 2.
            std::string* targets[] = {&receipt_.game, &receipt_.loader, &receipt_.profile_sha256};
            *targets[slot->field] = value.get<std::string>();
        } else {
            // open() appended this artifact when its record began, so back() is the one being
            // filled.
            Artifact& artifact = receipt_.artifacts.back();
            if (slot->field == 2) {
                // is_number_integer() is also true for unsigned values, hence both tests: -5 is
                // reported as an invalid value, 1.5 as an invalid type.
                if (value.is_number_integer() && !value.is_number_unsigned()) {
                    return refuse("invalid value: " + described + ", expected u64");
                }
                if (!value.is_number_unsigned()) return refuse("invalid type: " + described + ", expected u64");
                artifact.bytes = value.get<std::uint64_t>();
            } else {
                if (!value.is_string()) return refuse("invalid type: " + described + ", expected a string");
                (slot->field == 0 ? artifact.rel : artifact.sha256) = value.get<std::string>();
            }
        }
        // For an array this also moves on to the next position, so it must run once per stored
        // value.
        filled();
        return true;
    }

    bool open(bool object) {
        auto slot = next_slot();
        if (!slot) return too_long();
        const std::string described = object ? "map" : "sequence";
        if (slot->record == Level::skipped || slot->field == -1) {
            if (slot->record == Level::skipped) {
                // One frame stands for a whole ignored value, and its count is the depth below it.
                // For an unknown key holding {"y":[1]} the brace pushes the frame, the bracket
                // raises the count to 1, its end lowers it to 0, and the closing brace pops the
                // frame.
                ++stack_.back().count;
            } else {
                stack_.push_back({Level::skipped});
            }
            return true;
        }
        const bool receipt_field = slot->record == Level::receipt_object || slot->record == Level::receipt_array;
        Level level;
        if (slot->field == -2) {
            // A whole record: the receipt at the top, or one artifact in the list.
            const bool artifact = slot->record == Level::artifact_list;
            level = artifact ? (object ? Level::artifact_object : Level::artifact_array)
                             : (object ? Level::receipt_object : Level::receipt_array);
            // Appended before its members arrive, because scalar() writes them to the last
            // artifact.
            if (artifact) receipt_.artifacts.emplace_back();
        } else if (receipt_field && slot->field == 3 && !object) {
            level = Level::artifact_list;
        } else {
            // Only the wording of the fault is left to choose: an object given for `artifacts`
            // names a sequence, a container given for `bytes` names u64, and the other fields name
            // a string.
            const bool wants_sequence = receipt_field && slot->field == 3;
            const bool wants_string = !(slot->record == Level::artifact_object || slot->record == Level::artifact_array) ||
                                      slot->field != 2;
            return refuse("invalid type: " + described + ", expected " +
                          (wants_sequence ? "a sequence" : wants_string ? "a string" : "u64"));
        }
        // The parent is marked while it is still on top; after the push the mark would land on the
        // new frame.
        filled();
        stack_.push_back({level});
        return true;
    }

    bool close() {
        // A copy, because the frame is popped before its record is checked.
        Frame top = stack_.back();
        if (top.level == Level::skipped && top.count > 0) {
            --stack_.back().count;
            return true;
        }
        stack_.pop_back();
        switch (top.level) {
            case Level::receipt_object: return all_present(top, kReceiptFields);
            case Level::artifact_object: return all_present(top, kArtifactFields);
            case Level::receipt_array:
                // A longer array was refused at its extra element, so only a short one fails here.
                return top.count == kReceiptFields.size() ? true
                                                           : refuse("invalid length " + std::to_string(top.count) +
                                                                    ", expected struct Receipt with 4 elements");
            case Level::artifact_array:
                return top.count == kArtifactFields.size() ? true
                                                            : refuse("invalid length " + std::to_string(top.count) +
                                                                     ", expected struct Artifact with 3 elements");
            case Level::artifact_list:
            case Level::skipped: return true;
        }
        return true;
    }

    // Names the first missing field in declared order. With only `game` and `artifacts` filled the
    // bits are 1001, so `loader` is reported.
    template <std::size_t N>
    bool all_present(const Frame& frame, const std::array<std::string_view, N>& fields) {
        for (std::size_t i = 0; i < N; ++i) {
            if (!(frame.seen & (1u << i))) return refuse("missing field `" + std::string(fields[i]) + "`");
        }
        return true;
    }

    // Returning false makes the parser stop. The place is read at this moment, so it points to
    // where the fault was met.
    bool refuse(const std::string& what) {
        if (error_.empty()) error_ = what + progress_.place();
        return false;
    }

    // Borrowed, so the progress object must outlive the decoder.
    const json::ReadProgress& progress_;
    std::vector<Frame> stack_;
    // Filled as values arrive; after a fault it is incomplete, and result() returns the error
    // instead.
    Receipt receipt_;
    std::string error_;
};

}  // namespace

std::string write_loader_receipt(const Receipt& receipt) {
    // Made an array at once, so that a receipt without artifacts writes [] and not null, which the
    // decoder would refuse.
    nlohmann::ordered_json artifacts = nlohmann::ordered_json::array();
    for (const Artifact& a : receipt.artifacts) {
        nlohmann::ordered_json entry;
        entry["rel"] = a.rel;
        entry["sha256"] = a.sha256;
        entry["bytes"] = a.bytes;
        artifacts.push_back(std::move(entry));
    }
    // ordered_json keeps insertion order; plain json would sort the names and put `artifacts`
    // first.
    nlohmann::ordered_json out;
    out["game"] = receipt.game;
    out["loader"] = receipt.loader;
    out["profile_sha256"] = receipt.profile_sha256;
    out["artifacts"] = std::move(artifacts);
    // Texts come from this program and the services' checked answers; invalid
    // UTF-8 is replaced rather than thrown.
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<Receipt> parse_loader_receipt(std::string_view bytes) {
    // Declared before the decoder, which keeps a reference to it.
    json::ReadProgress progress{bytes};
    ReceiptDecoder decoder(progress);
    NOLT_TRY_VOID(json::sax_parse(progress, decoder));
    return decoder.result();
}

}  // namespace nolt::loader
