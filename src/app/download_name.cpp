#include "app/download_name.hpp"

#include "core/safe_name.hpp"

#include <system_error>

namespace nolt::app {
namespace {

constexpr std::string_view kFallbackName = "download";
constexpr std::string_view kForbidden = "\"*/:<>?\\|";
// Leaves room for a " (n)" counter within the name length limit.
constexpr std::size_t kMaxNameBytes = kMaxSegmentBytes - 8;

bool is_control(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // C1 controls, U+0080 to U+009F, are 0xC2 0x80-0x9F in UTF-8.
    return byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80;
}

std::string replace_unsafe(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (is_control(name, i)) {
            out.push_back('_');
            if (static_cast<unsigned char>(name[i]) == 0xC2) ++i;
        } else if (kForbidden.find(name[i]) != std::string_view::npos) {
            out.push_back('_');
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

void drop_trailing_blanks_and_dots(std::string& name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
}

// Splits at the last '.' that is not the first character.
std::pair<std::string, std::string> stem_and_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

// Cuts the stem so the whole name fits, never inside a UTF-8 sequence.
std::string shortened(const std::string& name) {
    if (name.size() <= kMaxNameBytes) return name;
    auto [stem, extension] = stem_and_extension(name);
    // An extension too long to keep is cut with the rest of the name.
    if (extension.size() > kMaxNameBytes / 2) {
        stem = name;
        extension.clear();
    }
    std::size_t keep = kMaxNameBytes - extension.size();
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    stem.resize(keep);
    return stem + extension;
}

std::string ascii_only(std::string name) {
    for (char& c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '_';
    }
    return name;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    const std::size_t slash = suggested.find_last_of("/\\");
    if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
    std::string name = shortened(replace_unsafe(suggested));
    drop_trailing_blanks_and_dots(name);
    if (name.empty()) return std::string(kFallbackName);
    // What is left can still be a reserved device name or broken UTF-8.
    for (std::string candidate : {name, ascii_only(name)}) {
        if (is_safe_file_name(candidate)) return candidate;
        candidate.insert(candidate.begin(), '_');
        candidate = shortened(candidate);  // the mark must not take the counter's room
        if (is_safe_file_name(candidate)) return candidate;
    }
    return std::string(kFallbackName);
}

std::filesystem::path free_download_path(const std::filesystem::path& folder, std::string_view suggested) {
    const std::string name = safe_download_name(suggested);
    const auto [stem, extension] = stem_and_extension(name);
    std::filesystem::path candidate = folder / name;
    for (int counter = 1; counter < 10000; ++counter) {
        std::error_code error;
        if (std::filesystem::symlink_status(candidate, error).type() == std::filesystem::file_type::not_found) {
            break;
        }
        candidate = folder / (stem + " (" + std::to_string(counter) + ")" + extension);
    }
    return candidate;
}

}  // namespace nolt::app
