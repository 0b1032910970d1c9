#include "core/json.hpp"

#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace nolt::json {
namespace {

using Json = nlohmann::json;

// A character iterator that publishes how far the lexer has read, so faults
// found in the handler (not by the lexer) can be placed too.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** furthest = nullptr;

    reference operator*() const { return *at; }
    TrackingIterator& operator++() {
        ++at;
        *furthest = at;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at == other.at; }
};

class DomBuilder final : public SaxHandler {
public:
    DomBuilder(const ReadProgress& progress, ReadOptions options) : progress_(progress), options_(options) {}

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool v) override { return add(Json(v)); }
    bool number_integer(Json::number_integer_t v) override { return add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) override { return add(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) override { return add(Json(v)); }
    bool string(std::string& v) override { return add(Json(std::move(v))); }
    bool binary(Json::binary_t&) override { return refuse("unexpected binary value"); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(std::string& k) override {
        Json& object = *stack_.back();
        if (options_.refuse_duplicate_keys && object.contains(k)) return refuse("duplicate key \"" + k + "\"");
        pending_key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = lexer_description(ex) + place(progress_.text, position);
        return false;
    }

    Json take() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    bool refuse(const std::string& what) {
        error_ = what + progress_.place();
        return false;
    }

    Json* put(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *stack_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        Json& slot = container[pending_key_];
        slot = std::move(value);
        return &slot;
    }

    bool add(Json value) {
        put(std::move(value));
        return true;
    }

    bool open(Json container) {
        if (stack_.size() >= options_.max_depth) return refuse("recursion limit exceeded");
        stack_.push_back(put(std::move(container)));
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    const ReadProgress& progress_;
    ReadOptions options_;
    Json root_;
    std::vector<Json*> stack_;
    std::string pending_key_;
    std::string error_;
};

}  // namespace

std::string ReadProgress::place() const { return json::place(text, static_cast<std::size_t>(furthest - text.data())); }

std::string place(std::string_view text, std::size_t consumed) {
    const std::size_t seen = std::min(consumed, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < seen; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(consumed - line_start);
}

// The preamble is "[json.exception...] parse error at line L, column C: ",
// the echo "; last read: '...'".
std::string lexer_description(const nlohmann::detail::exception& ex, bool keep_expectation) {
    std::string_view what = ex.what();
    if (auto column = what.find("column "); column != std::string_view::npos) {
        if (auto colon = what.find(": ", column); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    } else if (auto bracket = what.find("] "); bracket != std::string_view::npos) {
        what.remove_prefix(bracket + 2);
    }
    constexpr std::string_view kEcho = "; last read: '";
    constexpr std::string_view kExpected = "'; expected ";
    auto echo = what.find(kEcho);
    if (echo == std::string_view::npos) return std::string(what);
    std::string out(what.substr(0, echo));
    if (auto expected = what.rfind(kExpected);
        keep_expectation && expected != std::string_view::npos && expected >= echo + kEcho.size()) {
        out += what.substr(expected + 1);
    }
    return out;
}

Result<bool> sax_parse(ReadProgress& progress, SaxHandler& handler) {
    const std::string_view text = progress.text;
    progress.furthest = text.data();
    TrackingIterator first{text.data(), &progress.furthest};
    TrackingIterator last{text.data() + text.size(), &progress.furthest};
    try {
        return Json::sax_parse(first, last, &handler, Json::input_format_t::json, true, false);
    } catch (const std::exception& ex) {
        return fail(std::string(ex.what()) + progress.place());
    }
}

Result<nlohmann::json> parse(std::string_view text, ReadOptions options) {
    ReadProgress progress{text};
    DomBuilder builder(progress, options);
    NOLT_TRY(const bool ok, sax_parse(progress, builder));
    if (!ok) return fail(builder.error().empty() ? std::string("invalid JSON") : builder.error());
    return builder.take();
}

const nlohmann::json* find_member(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

std::optional<std::uint64_t> as_unsigned(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= 0) return static_cast<std::uint64_t>(v);
    }
    return std::nullopt;
}

std::optional<std::int64_t> as_signed(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(v);
        return std::nullopt;
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

namespace {

// Longest string value quoted whole in a mismatch description.
constexpr std::size_t kQuotedStringLimit = 64;

std::string dump_lenient(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// What the value was, for a mismatch description.
std::string unexpected(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_unsigned:
        case Json::value_t::number_integer: return "integer `" + dump_lenient(value) + "`";
        case Json::value_t::number_float: return "floating point `" + dump_lenient(value) + "`";
        case Json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            if (text.size() > kQuotedStringLimit) return "string of " + std::to_string(text.size()) + " bytes";
            return "string " + dump_lenient(value);
        }
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        case Json::value_t::binary: return "byte array";
        case Json::value_t::discarded: break;
    }
    return "value";
}

}  // namespace

std::string type_mismatch(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + unexpected(value) + ", expected " + std::string(expected);
}

Result<std::string> expect_string(const nlohmann::json& value) {
    if (!value.is_string()) return fail(type_mismatch(value, "a string"));
    return value.get<std::string>();
}

Result<std::uint64_t> expect_unsigned(const nlohmann::json& value, std::uint64_t max, std::string_view type_name) {
    const auto number = as_unsigned(value);
    if (number && *number <= max) return *number;
    if (value.is_number_integer() || value.is_number_unsigned()) {
        return fail("invalid value: integer `" + dump_lenient(value) + "`, expected " + std::string(type_name));
    }
    return fail(type_mismatch(value, type_name));
}

}  // namespace nolt::json
