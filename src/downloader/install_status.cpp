#include "downloader/install_status.hpp"

#include "downloader/flags.hpp"

namespace nolt::downloader {
namespace {

constexpr const char* kPreparingMessage = "Pobieranie manifestu i indeksu zasobów…";

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8_sequence_length(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

}  // namespace

std::atomic<bool>& vanilla_running_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<bool>& vanilla_cancel_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

Guarded<VanillaState>& vanilla_state() { return process_wide<VanillaState>(); }

std::string path_text(const std::filesystem::path& path) {
    std::string_view bytes = path.native();
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t n = utf8_sequence_length(bytes);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, n);
            bytes.remove_prefix(n);
        }
    }
    return out;
}

InstallStatus vanilla_status_snapshot(const std::filesystem::path& game_root) {
    InstallStatus copy;
    if (auto state = vanilla_state().lock("")) copy = (*state)->status;
    copy.root = path_text(game_root);
    return copy;
}

void begin_vanilla_status(const std::filesystem::path& game_root, const std::string& version) {
    auto state = vanilla_state().lock("");
    if (!state) return;
    InstallStatus& s = (*state)->status;
    s = InstallStatus{};
    s.state = "preparing";
    s.version = version;
    s.message = kPreparingMessage;
    s.root = path_text(game_root);
}

nlohmann::ordered_json install_status_json(const InstallStatus& status) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["state"] = status.state;
    out["version"] = status.version;
    out["message"] = status.message;
    out["filesTotal"] = status.files_total;
    out["filesDone"] = status.files_done;
    out["bytesTotal"] = status.bytes_total;
    out["bytesDone"] = status.bytes_done;
    out["downloaded"] = status.downloaded;
    out["transferred"] = status.transferred;
    out["root"] = status.root;
    return out;
}

}  // namespace nolt::downloader
