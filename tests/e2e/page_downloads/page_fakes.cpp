// The outside services for the page's download tests in headless Chromium: one
// fake world playing Mojang (a small release 1.21.4 among a few more manifest
// entries), Adoptium with its release hosts, and the Fabric and Quilt services.
// The core in nolt-harness reaches it through the settings file it writes; the
// browser reaches the Mojang metadata host directly (the page fetches the
// version manifest itself), so those answers carry the CORS header the real
// host sends.
//
// Prints one JSON line {"port", "settings", "metaHost", "manifestPath", "java"}
// ("java": the hosts and paths of the Java 21 API answer and package), then
// reads one JSON command per line until its standard input closes:
//   {"fault": {"host", "path", "status", "times"}}   answer that path with a status
//   {"fault": {"host", "path", "kind": "stall"}}     send half of it, then stall
//   {"release": true}                                let stalled answers go (dropped)
//   {"clear": true}                                  drop every fault
//   {"requests": {"host", "path"}}                   prints {"count": n}
// Options: --file-delay-ms N (pause before each game file), --assets N.
#include "core/settings.hpp"
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/fakes_program.hpp"
#include "fakeworld/loader_services.hpp"
#include "fakeworld/mojang_world.hpp"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace nolt::fakeworld;
using nlohmann::json;

json extra_entry(const std::string& id, const std::string& type, const std::string& meta_host, char digit) {
    const std::string sha(40, digit);
    return {{"id", id},
            {"type", type},
            {"url", "https://" + meta_host + "/v1/packages/" + sha + "/" + id + ".json"},
            {"time", "2024-10-22T09:00:00+00:00"},
            {"releaseTime", "2024-10-22T09:00:00+00:00"},
            {"sha1", sha},
            {"complianceLevel", 1}};
}

// The manifest as the browser gets it: same bytes, plus the header that lets
// a page of another origin read them.
void serve_to_pages(FakeWorld& world, const std::string& host, const std::string& path, const std::string& bytes) {
    world.route(host, "GET", path, [bytes](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", "*");
        res.set_content(bytes, "application/json");
    });
}

int run(int argc, char** argv) {
    long file_delay_ms = 0;
    std::size_t assets = 120;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--file-delay-ms") file_delay_ms = std::strtol(argv[i + 1], nullptr, 10);
        else if (option == "--assets") assets = std::strtoul(argv[i + 1], nullptr, 10);
        else {
            std::cerr << "usage: nolt-page-fakes [--file-delay-ms N] [--assets N]\n";
            return 2;
        }
    }

    FakeWorld world;
    MojangSpec spec;
    spec.assets = assets;
    spec.asset_max_bytes = 40'000;
    spec.client_jar_bytes = 1'000'000;
    MojangWorld mojang(spec);
    // Entries the page must offer or drop: other releases, a snapshot, an
    // unsupported release and one whose address points elsewhere.
    auto& versions = mojang.manifest["versions"];
    versions.push_back(extra_entry("24w46a", "snapshot", mojang.meta_host(), 'b'));
    versions.push_back(extra_entry("1.21.3", "release", mojang.meta_host(), 'c'));
    versions.push_back(extra_entry("1.20.6", "release", mojang.meta_host(), 'd'));
    versions.push_back(extra_entry("1.19.4", "release", mojang.meta_host(), 'e'));
    json elsewhere = extra_entry("1.20.5", "release", mojang.meta_host(), 'f');
    elsewhere["url"] = "https://example.test/v1/packages/" + std::string(40, 'f') + "/1.20.5.json";
    versions.push_back(elsewhere);
    mojang.seal();
    mojang.serve(world, std::chrono::milliseconds(file_delay_ms));
    // Registered after the world's own routes, which they replace.
    serve_to_pages(world, mojang.meta_host(), "/mc/game/version_manifest_v2.json", mojang.manifest_bytes());
    serve_to_pages(world, mojang.meta_host(), mojang.document_path(), mojang.document_bytes());

    AdoptiumWorld adoptium(world);
    adoptium.serve();

    LoaderServices loaders(world);
    loaders.serve_typical(LoaderService::fabric, spec.version, "0.16.9");
    loaders.serve_typical(LoaderService::quilt, spec.version, "0.27.1");

    std::cout << json{{"port", world.port()},
                      {"settings", world.write_settings_file().string()},
                      {"metaHost", mojang.meta_host()},
                      {"manifestPath", "/mc/game/version_manifest_v2.json"},
                      {"java",
                       {{"apiHost", nolt::settings().adoptium_api_host},
                        {"apiPath", adoptium.api_path(21)},
                        {"assetHost", nolt::settings().github_release_asset_host},
                        {"assetPath", adoptium.asset_path(21)}}}}
                     .dump()
              << std::endl;

    nolt::fakeworld::for_each_command([&](const json& command) {
        if (!command.is_object()) return;
        if (command.contains("fault")) {
            const json& f = command["fault"];
            Fault fault = f.value("kind", "") == "stall" ? Fault::of(Fault::Kind::stall) : Fault::answer_status(f.value("status", 500));
            fault.times = f.value("times", -1);
            world.set_fault(f.value("host", ""), f.value("path", ""), fault);
        } else if (command.contains("release")) {
            world.release_stalls();
        } else if (command.contains("clear")) {
            world.clear_faults();
        } else if (command.contains("requests")) {
            const json& r = command["requests"];
            std::cout << json{{"count", world.count_requests(r.value("host", ""), r.value("path", ""))}}.dump() << std::endl;
        }
    });
    world.release_stalls();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return nolt::fakeworld::run_fakes_program("nolt-page-fakes", [&] { return run(argc, argv); });
}
