/*
 * Extracts the name, hash and size of each asset from an asset index without building the whole
 * JSON document. The SAX decoder keeps one level per open container, which tells every callback
 * whether it is at the top, in the "objects" member, in an asset or in something to ignore.
 * Entries are collected in document order, then sorted and stripped of repeats once parsing has
 * succeeded. A second route produces the same structure from a document that is already parsed.
 */
#include "downloader/asset_index.hpp"

#include "core/json.hpp"

#include <algorithm>
#include <utility>

namespace nolt::downloader {
namespace {

using Json = nlohmann::json;

// The nesting json::parse allows.
constexpr std::size_t kMaxDepth = json::ReadOptions{}.max_depth;

// A member's value as the plan sees it: a container only by its kind.
Json kind_only(const Json& value) {
    if (value.is_object()) return Json::object();
    if (value.is_array()) return Json::array();
    return value;
}

// Collects assets from parser callbacks; returning false from one stops the parse, with the reason
// in error_. It keeps a reference to the progress object, which must outlive it.
class AssetIndexDecoder final : public json::SaxHandler {
public:
    explicit AssetIndexDecoder(const json::ReadProgress& progress) : progress_(progress) {}

    bool null() override { return scalar(Json(nullptr)); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(Json::number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) override { return scalar(Json(v)); }
    bool string(std::string& v) override { return scalar(Json(std::move(v))); }
    bool binary(Json::binary_t&) override { return refuse("unexpected binary value"); }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(std::string& k) override {
        // Keys occur only inside an object, so the stack is never empty here.
        switch (stack_.back()) {
            case Level::top: objects_key_ = k == "objects"; break;
            case Level::objects: name_ = std::move(k); break;
            // field_ points into the newest entry and would dangle once objects_ grows. That is
            // harmless because every member's key sets it again before its value arrives. Keys
            // other than "hash" and "size" give null, and their values are dropped.
            case Level::asset: field_ = k == "hash" ? &objects_->back().hash : k == "size" ? &objects_->back().size : nullptr; break;
            case Level::skipped: break;
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = json::lexer_description(ex) + json::place(progress_.text, position);
        return false;
    }

    AssetIndex take() {
        AssetIndex index;
        if (!objects_) return index;
        std::vector<AssetObject>& objects = *objects_;
        // By name, a repeated name keeping its last entry, as a document's
        // object keeps the last value of a repeated key.
        std::stable_sort(objects.begin(), objects.end(),
                         [](const AssetObject& a, const AssetObject& b) { return a.name < b.name; });
        std::vector<AssetObject> unique;
        unique.reserve(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // Equal names are neighbours after the stable sort and still in document order, so
            // skipping all but the last keeps the latest. Entries b, a(1), a(2) sort to a(1),
            // a(2), b and leave a(2), b.
            if (i + 1 < objects.size() && objects[i + 1].name == objects[i].name) continue;
            unique.push_back(std::move(objects[i]));
        }
        index.objects = std::move(unique);
        return index;
    }
    const std::string& error() const { return error_; }

private:
    // What an open container means to the decoder. Everything inside a skipped one is skipped too,
    // whatever its keys are called.
    enum class Level { top, objects, asset, skipped };

    bool refuse(const std::string& what) {
        error_ = what + progress_.place();
        return false;
    }

    // The value that just began (a scalar, or a container with `is_object`)
    // in its place: the level a container opens at, if any.
    Level place_value(const Json& value) {
        // A root that is no object yields no list at all, which differs from an empty list.
        if (stack_.empty()) return value.is_object() ? Level::top : Level::skipped;
        switch (stack_.back()) {
            case Level::top:
                if (!objects_key_) return Level::skipped;
                // A repeated "objects" member replaces the one before.
                if (value.is_object()) {
                    // Starts an empty list, discarding entries of an earlier "objects" member.
                    objects_.emplace();
                    return Level::objects;
                }
                // A later "objects" that is no object also cancels an earlier list, since the last
                // value of a repeated key counts.
                objects_.reset();
                return Level::skipped;
            case Level::objects:
                // The entry is added even when its value is no object; it then keeps a name
                // without hash or size.
                objects_->push_back(AssetObject{std::move(name_), std::nullopt, std::nullopt});
                return value.is_object() ? Level::asset : Level::skipped;
            case Level::asset:
                // Stores a container as an empty one of its kind. Its contents open at the skipped
                // level and never reach the entry.
                if (field_) *field_ = kind_only(value);
                return Level::skipped;
            case Level::skipped: return Level::skipped;
        }
        return Level::skipped;
    }

    bool scalar(Json value) {
        // Moves a hash or size straight into the entry, sparing the copy that place_value would
        // make.
        if (!stack_.empty() && stack_.back() == Level::asset && field_) {
            *field_ = std::move(value);
            return true;
        }
        place_value(value);
        return true;
    }

    bool open(bool is_object) {
        // Tested before the push, so exactly kMaxDepth containers may be open at once and one more
        // is refused.
        if (stack_.size() >= kMaxDepth) return refuse("recursion limit exceeded");
        // Skipped containers get a level too, so that each close pops the level its own opening
        // pushed.
        stack_.push_back(place_value(is_object ? Json::object() : Json::array()));
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    const json::ReadProgress& progress_;
    std::vector<Level> stack_;
    bool objects_key_ = false;
    std::string name_;
    std::optional<Json>* field_ = nullptr;
    std::optional<std::vector<AssetObject>> objects_;
    std::string error_;
};

}  // namespace

Result<AssetIndex> read_asset_index(std::string_view bytes) {
    json::ReadProgress progress{bytes};
    AssetIndexDecoder decoder(progress);
    NOLT_TRY(const bool ok, json::sax_parse(progress, decoder));
    // The decoder's text is the precise one; the general text covers a stop that left none.
    if (!ok) return fail(decoder.error().empty() ? std::string("invalid JSON") : decoder.error());
    return decoder.take();
}

AssetIndex asset_index_of(const nlohmann::json& index) {
    AssetIndex out;
    const Json* objects = json::find_member(index, "objects");
    if (!objects || !objects->is_object()) return out;
    out.objects.emplace();
    out.objects->reserve(objects->size());
    // The library's default object type iterates in key order and holds each key once, so neither
    // sorting nor removal of repeats is needed here.
    for (const auto& [name, object] : objects->items()) {
        AssetObject entry{name, std::nullopt, std::nullopt};
        if (const Json* hash = json::find_member(object, "hash")) entry.hash = kind_only(*hash);
        if (const Json* size = json::find_member(object, "size")) entry.size = kind_only(*size);
        out.objects->push_back(std::move(entry));
    }
    return out;
}

}  // namespace nolt::downloader
