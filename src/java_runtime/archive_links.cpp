/*
 * Works on names as text alone and never looks at the disk. One stack of pieces is filled from the
 * link's own folder, left empty for a hard link, then from the target, and joined back with '/'.
 */
#include "java_runtime/archive_links.hpp"

#include <vector>

namespace nolt::java_runtime {
namespace {

// Walks the '/'-separated pieces of `path` onto `pieces`; false when a ".."
// finds nothing left to leave.
bool walk(std::vector<std::string_view>& pieces, std::string_view path) {
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view piece = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (piece.empty() || piece == ".") continue;
        if (piece != "..") {
            pieces.push_back(piece);
        } else if (pieces.empty()) {
            return false;
        } else {
            pieces.pop_back();
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> link_destination(std::string_view link_name, std::string_view target, bool hard_link) {
    if (target.empty() || target.front() == '/') return std::nullopt;
    std::string_view folder;
    if (!hard_link) {
        while (link_name.ends_with('/')) link_name.remove_suffix(1);
        const std::size_t slash = link_name.rfind('/');
        folder = slash == std::string_view::npos ? std::string_view() : link_name.substr(0, slash);
    }
    std::vector<std::string_view> pieces;
    // Both walks share one stack, so a target may leave the link's folder but not the top: link
    // "a/b/c" with target "../d" gives "a/d", while "../../../d" is refused.
    if (!walk(pieces, folder) || !walk(pieces, target)) return std::nullopt;
    std::string out;
    for (std::string_view piece : pieces) {
        if (!out.empty()) out.push_back('/');
        out.append(piece);
    }
    // A target that lands exactly on the top, such as ".." from "a/b", gives an empty string, not
    // none.
    return out;
}

}  // namespace nolt::java_runtime
