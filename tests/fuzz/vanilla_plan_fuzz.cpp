// Fuzzes the Mojang documents through the game-file plan: the version
// manifest, a version document and an asset index read by the strict reader
// (the input holds the three, split at NULs). The release found in the
// manifest is the asked one; whatever plan comes out is what the workers may
// safely do: sorted unique safe paths under the game root, each with a SHA-1,
// a size within the caps, and an https address.
#include "core/json.hpp"
#include "core/safe_path.hpp"
#include "downloader/metadata.hpp"
#include "downloader/plan.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using nolt::fuzz::require;

namespace {

void check_plan(const std::vector<nolt::DownloadTask>& plan) {
    std::uint64_t total = 0;
    std::size_t assets = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const auto& task = plan[i];
        if (i > 0) require(plan[i - 1].path < task.path);
        require(nolt::downloader::is_safe_relative_path(task.path));
        require(task.sha1.size() == 40 && task.sha1.find_first_not_of("0123456789abcdef") == std::string::npos);
        require(task.url.starts_with("https://"));
        total += task.size;
        assets += task.path.starts_with("assets/objects/") ? 1 : 0;
    }
    require(total <= nolt::downloader::kMaxPlanBytes);
    require(assets <= nolt::downloader::kMaxAssetObjects);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t first = text.find('\0');
    const std::size_t second = first == std::string_view::npos ? first : text.find('\0', first + 1);
    if (second == std::string_view::npos) return 0;
    const auto manifest = nolt::json::parse(text.substr(0, first));
    const auto document = nolt::json::parse(text.substr(first + 1, second - first - 1));
    const auto index = nolt::json::parse(text.substr(second + 1));
    for (const std::string version : {"1.21.4", "1.20"}) {
        if (!manifest) break;
        const auto entry = nolt::downloader::find_release_entry(*manifest, version);
        if (entry) require((*entry)["id"] == version && (*entry)["type"] == "release");
    }
    if (!document || !index) return 0;
    for (const auto* target : {&nolt::platform::kWindowsX64, &nolt::platform::kLinuxX64}) {
        for (const std::string_view version : {"1.21.4", "1.20"}) {
            const auto plan = nolt::downloader::build_vanilla_plan(version, *document, *index, *target);
            if (plan) check_plan(*plan);
        }
    }
    return 0;
}
