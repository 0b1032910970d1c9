/*
 * Binds the shared loader code to Quilt: the functions forward to their loader counterparts, and
 * nearly all pass the settings from spec(). No state is kept here, and results and errors come
 * back unchanged, so a change of behaviour belongs in the shared code or in the settings.
 */
#include "quilt/quilt.hpp"

#include "loader/install.hpp"
#include "loader/installed_files.hpp"
#include "loader/loader_get.hpp"
#include "loader/loader_status.hpp"

namespace nolt::quilt {
namespace {

// The single place where this code picks its settings; install, download and verification all
// agree because they go through it.
const loader::LoaderSpec& spec() { return loader::quilt_spec(); }

}  // namespace

void run_quilt_install(const std::filesystem::path& game_root, const std::string& game) {
    loader::run_loader_install(spec(), game_root, game);
}

Result<std::string> quilt_get(const http::Client& client, const std::string& url, std::uint64_t cap, bool counting) {
    return loader::loader_get(spec(), client, url, cap, counting);
}

// Passes on a reference to the flag that belongs to these settings, not a copy, so a store by the
// caller reaches the shared code.
std::atomic<bool>& quilt_cancel_flag() { return loader::loader_cancel_flag(spec()); }

Result<std::vector<loader::LoaderLibrary>> parse_quilt_profile(const nlohmann::json& profile, std::string_view game,
                                                                std::string_view loader) {
    // The endpoints are derived from the same settings, so the two arguments cannot disagree.
    return loader::parse_loader_profile(spec(), loader::loader_endpoints(spec()), profile, game, loader);
}

Result<Receipt> parse_quilt_receipt(std::string_view bytes) { return loader::parse_loader_receipt(bytes); }

Result<std::optional<std::filesystem::path>> find_quilt_file(const std::filesystem::path& root, std::string_view rel) {
    return loader::find_loader_file(spec(), root, rel);
}

Result<std::string> read_quilt_file(const std::filesystem::path& path, std::uint64_t cap) {
    return loader::read_loader_file(spec(), path, cap);
}

Result<std::optional<std::uint64_t>> verify_quilt_file(const std::filesystem::path& root, std::string_view rel,
                                                        std::string_view expected_sha256,
                                                        std::optional<std::uint64_t> expected_size) {
    return loader::verify_loader_file(spec(), root, rel, expected_sha256, expected_size);
}

Result<loader::LoaderInspection> verify_quilt_install(const std::filesystem::path& root, std::string_view game) {
    return loader::verify_loader_install(spec(), root, game);
}

}  // namespace nolt::quilt
