/*
 * Builds a modpack from fixed downloads and overrides, publishes it and returns what an install
 * should produce. The expected results are gathered while the index is built, so both keep the
 * same order.
 */
#include "fakeworld/test_modpack.hpp"

namespace nolt::fakeworld {
namespace {

ArchiveEntry entry(std::string name, std::string data) {
    ArchiveEntry out;
    out.name = std::move(name);
    out.data = std::move(data);
    return out;
}

}  // namespace

TestModpack publish_test_modpack(ModrinthWorld& modrinth, ModpackWorld& packs, const TestModpackSpec& spec) {
    struct Download {
        std::string path;
        std::string bytes;
        std::optional<std::string> client;
    };
    // Larger than one 64 KiB read, so a download is seen between its pieces.
    const std::vector<Download> downloads{
        {"mods/alpha.jar", std::string(200'000, 'a') + "alpha", std::nullopt},
        {"mods/beta.jar", std::string(150'000, 'b') + "beta", "required"},
        {"mods/optional.jar", "optional mod", "optional"},
        {"mods/server-only.jar", "server mod", "unsupported"},
        {"resourcepacks/look.zip", "resource pack bytes", "required"},
    };
    TestModpack pack;
    auto files = nlohmann::json::array();
    for (const auto& download : downloads) {
        files.push_back(packs.index_file(download.path, download.bytes, download.client));
        // Each file is in the index, but these two kinds are not expected on disk. A download with
        // no client value equals neither word and counts as required.
        if (download.client == "optional" || download.client == "unsupported") continue;
        pack.written.emplace_back(download.path, download.bytes);
        // Keeps the address from "/data/" on, dropping scheme and host; the address must contain
        // that text. The three required downloads add up to 200,005 + 150,004 + 19 = 350,028
        // bytes.
        const std::string url = files.back()["downloads"][0];
        pack.download_paths.push_back(url.substr(url.find("/data/")));
        pack.download_bytes += download.bytes.size();
    }
    pack.index = mrpack_index(files, spec.game, spec.fabric_loader, spec.name);
    const std::vector<ArchiveEntry> more{
        entry("overrides/config/test.toml", "from overrides\n"),
        entry("overrides/options.txt", "lang:pl_pl\n"),
        entry("client-overrides/config/test.toml", "from client overrides\n"),
    };
    pack.written.emplace_back("config/test.toml", "from client overrides\n");
    pack.written.emplace_back("options.txt", "lang:pl_pl\n");
    pack.published = packs.publish(spec.project_id, spec.version_id, make_mrpack(pack.index, more), spec.game);
    modrinth.put_version_list(spec.project_id, nlohmann::json::array({pack.published.version}));
    return pack;
}

}  // namespace nolt::fakeworld
