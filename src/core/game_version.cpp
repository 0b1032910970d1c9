#include "core/game_version.hpp"

namespace nolt {

bool is_supported_game_version(std::string_view version) {
    if (!version.starts_with("1.20") && !version.starts_with("1.21")) return false;
    version.remove_prefix(4);
    if (version.empty()) return true;
    if (version.front() != '.') return false;
    version.remove_prefix(1);
    if (version.empty() || version.size() > 3) return false;
    for (char c : version) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace nolt
