/*
 * Stores and serves skin PNGs by their SHA-256 and plays the upload endpoint. An upload passes the
 * token, boundary, part and PNG checks in that order; the first failure is recorded and answered,
 * and nothing else changes. A good upload is served as a texture, set as the profile's skin and
 * then recorded. The handler and the SkinWorld share one State, whose mutex guards the two record
 * lists.
 */
#include "fakeworld/skin_world.hpp"

#include "core/digest.hpp"

#include <algorithm>
#include <httplib.h>
#include <mutex>

namespace nolt::fakeworld {

// The handler's shared pointer keeps this alive, but `world` and `accounts` are plain pointers and
// must outlive the requests.
struct SkinWorld::State {
    FakeWorld* world = nullptr;
    AccountWorld* accounts = nullptr;
    Settings hosts;
    mutable std::mutex mutex;
    std::vector<Upload> uploads;
    std::vector<std::string> refused;
    int served = 0;

    // Takes the mutex itself, so a caller must not already hold it.
    void refuse(httplib::Response& res, int status, const std::string& why) {
        std::lock_guard lock(mutex);
        refused.push_back(why);
        res.status = status;
        res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
    }
};

namespace {

bool is_token_byte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

std::uint32_t big_endian_at(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The cast matters: where char is signed, a byte of 0x80 or more would otherwise extend its
    // sign over the higher bits. Bytes 00 00 00 40 give 64.
    for (std::size_t i = at; i < at + 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// A PNG whose header chunk says 64 × 64 or 64 × 32 and which ends with IEND.
bool skin_shaped_png(const std::string& png, bool slim) {
    // The lengths are passed because the literals contain zero bytes, where a plain C string would
    // end.
    static const std::string start("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    static const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // 33 is the 8-byte PNG signature plus the 25-byte IHDR chunk. Testing the size first keeps the
    // reads of bytes 16 to 23 in range.
    if (png.size() < 33 + end.size() || png.compare(0, start.size(), start) != 0 || !png.ends_with(end)) return false;
    const auto width = big_endian_at(png, 16);
    const auto height = big_endian_at(png, 20);
    // The old 64 × 32 layout is accepted for the classic variant only.
    return width == 64 && (height == 64 || (height == 32 && !slim));
}

// Takes `expected` from the front of `rest`.
bool take(std::string_view& rest, std::string_view expected) {
    // A mismatch leaves `rest` untouched, so the caller can try another text at the same place.
    if (!rest.starts_with(expected)) return false;
    rest.remove_prefix(expected.size());
    return true;
}

}  // namespace

SkinWorld::SkinWorld(FakeWorld& world, AccountWorld& accounts) : state_(std::make_shared<State>()) {
    state_->world = &world;
    state_->accounts = &accounts;
    auto state = state_;
    world.route(state_->hosts.minecraft_services_host, "POST", "/minecraft/profile/skins", [state](const httplib::Request& req, httplib::Response& res) {
        const auto authorization = req.get_header_value("Authorization");
        if (!authorization.starts_with("Bearer ") || !state->accounts->accepts_game_token(authorization.substr(7))) {
            return state->refuse(res, 401, "upload: bearer token");
        }
        const std::string type_prefix = "multipart/form-data; boundary=";
        const auto type = req.get_header_value("Content-Type");
        const auto boundary = type.starts_with(type_prefix) ? type.substr(type_prefix.size()) : std::string();
        // A wrong content type leaves the boundary empty, so it is refused here too.
        if (boundary.size() != 43 || !std::all_of(boundary.begin(), boundary.end(), is_token_byte)) return state->refuse(res, 400, "upload: boundary");

        std::string_view rest = req.body;
        const std::string delimiter = "--" + boundary + "\r\n";
        // The parts are matched byte for byte: another header, order or letter case is refused.
        if (!take(rest, delimiter) || !take(rest, "Content-Disposition: form-data; name=\"variant\"\r\n\r\n")) {
            return state->refuse(res, 400, "upload: the variant part first");
        }
        std::string variant;
        for (const char* word : {"slim", "classic"}) {
            if (take(rest, std::string(word) + "\r\n")) variant = word;
        }
        // Still empty if neither word matched, as with "SLIM" in capitals.
        if (variant.empty()) return state->refuse(res, 400, "upload: variant");
        if (!take(rest, delimiter) || !take(rest, "Content-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n") ||
            !take(rest, "Content-Type: image/png\r\n\r\n")) {
            return state->refuse(res, 400, "upload: the file part second");
        }
        // The line break before the closing delimiter belongs to the delimiter, not the PNG.
        // Nothing may follow it, and the ends_with test keeps the subtraction below from
        // underflowing.
        const std::string closing = "\r\n--" + boundary + "--\r\n";
        if (!rest.ends_with(closing)) return state->refuse(res, 400, "upload: closing delimiter");
        const std::string png(rest.substr(0, rest.size() - closing.size()));
        if (!skin_shaped_png(png, variant == "slim")) return state->refuse(res, 400, "upload: not a skin PNG");

        const auto hash = sha256_hex(png);
        // The texture is served before the profile names it, so a client that reads the new
        // address can fetch it at once.
        state->world->serve(state->hosts.texture_host, "/texture/" + hash, png, "image/png");
        const nlohmann::json skin = {{"id", "upload-" + hash.substr(0, 8)},
                                     {"state", "ACTIVE"},
                                     {"url", "http://" + state->hosts.texture_host + "/texture/" + hash},
                                     {"variant", variant == "slim" ? "SLIM" : "CLASSIC"}};
        state->accounts->set_profile_skins(nlohmann::json::array({skin}));
        {
            // Recorded last, so a test that finds the upload here also finds the profile changed.
            // The lock covers only the list.
            std::lock_guard lock(state->mutex);
            state->uploads.push_back({boundary, variant, png});
        }
        res.set_content(nlohmann::json{{"id", AccountWorld::kProfileId}, {"name", AccountWorld::kProfileName}, {"skins", nlohmann::json::array({skin})}}.dump(),
                        "application/json");
    });
}

SkinWorld::~SkinWorld() = default;

std::string SkinWorld::show_skin(const std::string& png, bool slim, const std::string& scheme) {
    const auto hash = sha256_hex(png);
    serve_texture(hash, png);
    const auto url = scheme + "://" + state_->hosts.texture_host + "/texture/" + hash;
    // The inactive entry's address is the active one with a "0" added, a path not served by this
    // call, so a client picking the wrong entry does not get this PNG.
    state_->accounts->set_profile_skins(nlohmann::json::array({
        {{"id", "old"}, {"state", "INACTIVE"}, {"url", url + "0"}, {"variant", "CLASSIC"}},
        {{"id", "current"}, {"state", "ACTIVE"}, {"url", url}, {"variant", slim ? "SLIM" : "CLASSIC"}},
    }));
    return hash;
}

// The hash is not checked against the body, so a texture with the wrong bytes can be served.
void SkinWorld::serve_texture(const std::string& hash, std::string body) {
    state_->world->serve(state_->hosts.texture_host, "/texture/" + hash, std::move(body), "image/png");
}

std::vector<SkinWorld::Upload> SkinWorld::uploads() const {
    // Returns a copy taken under the lock, so later uploads do not alter it.
    std::lock_guard lock(state_->mutex);
    return state_->uploads;
}

std::vector<std::string> SkinWorld::refusals() const {
    std::lock_guard lock(state_->mutex);
    return state_->refused;
}

}  // namespace nolt::fakeworld
