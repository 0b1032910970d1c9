// Install benchmark: a synthetic release shaped like 1.20.1 (about 3,600
// asset objects, 50 libraries, a 23 MB client jar) served by the fake world.
// Measures in one run:
//   - the install through nolt-harness against a reference downloader
//     (curl --parallel --parallel-max 8, then sha1sum over the files);
//   - a second install (every file verified in place) against sha1sum over
//     the installed tree;
//   - the harness's peak resident memory.
// Usage: nolt-install-bench [--scale F] [--keep]   (F scales asset sizes)
// Environment: NOLT_BENCH_PROBE=1 times the fake server alone first;
// NOLT_BENCH_WRAP="perf record -g -o FILE" runs the harness under a profiler.
#include "e2e/harness_driver.hpp"
#include "fakeworld/mojang_world.hpp"

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace fs = std::filesystem;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double run_timed(const std::string& command) {
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    const double took = seconds_since(start);
    if (rc != 0) {
        std::cerr << "command failed (" << rc << "): " << command << "\n";
        std::exit(1);
    }
    return took;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct InstallRun {
    double total = 0;      // submit to "done"
    double metadata = 0;   // submit to "running" (manifest, document, index, plan, stored metadata)
    json status;
};

InstallRun timed_install(nolt::e2e::HarnessDriver& harness) {
    InstallRun run;
    const auto start = Clock::now();
    auto id = harness.invoke("nolt_queue_submit", {{"kind", "vanilla"}, {"version", "1.20.1"}});
    if (!id) {
        std::cerr << "submit failed: " << id.error() << "\n";
        std::exit(1);
    }
    // The install status still shows the last run's "done" until this job's
    // phase has been prepared: count from the first other state.
    bool left_previous = false;
    bool running_seen = false;
    auto done = harness.poll(
        "nolt_install_status",
        [&](const json& s) {
            if (s["state"] != "done") left_previous = true;
            if (!running_seen && s["state"] == "running") {
                running_seen = true;
                run.metadata = seconds_since(start);
            }
            return left_previous && (s["state"] == "done" || s["state"] == "error" || s["state"] == "cancelled");
        },
        std::chrono::minutes(10), std::chrono::milliseconds(2));
    run.total = seconds_since(start);
    if (!done || (*done)["state"] != "done") {
        std::cerr << "install did not finish: " << (done ? done->dump() : done.error()) << "\n";
        std::exit(1);
    }
    // Let the queue job end too, so the next submit is a new job.
    harness.poll("nolt_queue_status", [](const json& jobs) {
        for (const json& j : jobs) {
            if (j["state"] == "queued" || j["state"] == "running" || j["state"] == "cancelling") return false;
        }
        return true;
    });
    run.status = *done;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    double scale = 1.0;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::atof(argv[++i]);
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::cerr << "usage: nolt-install-bench [--scale F] [--keep]\n";
            return 2;
        }
    }

    nolt::fakeworld::MojangSpec spec;
    spec.version = "1.20.1";
    spec.asset_index_id = "5";
    spec.assets = 3600;
    spec.asset_min_bytes = 1;
    // 1.20.1's objects average about 170 KiB; the default scale keeps a third.
    spec.asset_max_bytes = static_cast<std::size_t>(120'000 * scale);
    spec.libraries = 50;
    spec.other_os_libraries = 38;
    spec.library_bytes = 300'000;
    spec.client_jar_bytes = 23'028'853;
    spec.logging = true;
    std::cerr << "generating the release...\n";
    nolt::fakeworld::MojangWorld mojang(spec);
    nolt::fakeworld::FakeWorld world;
    mojang.serve(world);
    const fs::path scratch = world.folder();

    // Checks that the fake server is not what sets the pace: per-request
    // latency on a kept-alive connection, and one large answer.
    if (std::getenv("NOLT_BENCH_PROBE")) {
        const std::string base = "curl --silent --show-error --fail --cacert " + quoted(world.ca_file()) +
                                 " --connect-to ::127.0.0.1:" + std::to_string(world.port()) + " -o /dev/null ";
        const auto& jar = mojang.file("versions/1.20.1/1.20.1.jar");
        std::printf("probe: one 23 MB file %.3f s\n", run_timed(base + "https://" + jar.host + jar.url_path));
        std::string many;
        for (std::size_t i = 0; i < 100; ++i) {
            many += " https://" + mojang.files()[i].host + mojang.files()[i].url_path + " -o /dev/null";
        }
        std::printf("probe: 100 small files, one connection %.3f s\n", run_timed(base + "-Z --parallel-max 1" + many));
        std::string three;
        for (std::size_t i = 10; i < 13; ++i) three += " https://" + mojang.files()[i].host + mojang.files()[i].url_path + " -o /dev/null";
        run_timed(base + "-w '%{num_connects} %{time_appconnect} %{time_pretransfer} %{time_starttransfer} %{time_total}\\n'" + three + " >&2");
    }
    std::cout << "release: " << mojang.files().size() << " files, " << mojang.total_bytes() / 1048576.0 << " MiB\n";

    // Reference: curl with 8 parallel connections, then sha1sum.
    const fs::path ref = scratch / "reference";
    const fs::path config = scratch / "curl.conf";
    const fs::path list = scratch / "reference.list";
    {
        std::ofstream c(config), l(list);
        for (const auto& f : mojang.files()) {
            c << "url = \"https://" << f.host << f.url_path << "\"\noutput = \"" << (ref / f.path).string() << "\"\n";
            l << (ref / f.path).string() << "\n";
        }
    }
    const std::string curl = "curl --silent --show-error --fail --parallel --parallel-max 8 --create-dirs --cacert " +
                             quoted(world.ca_file()) + " --connect-to ::127.0.0.1:" + std::to_string(world.port()) +
                             " --config " + quoted(config);
    const double curl_s = run_timed(curl);
    const double ref_sha_s = run_timed("xargs -a " + quoted(list) + " -d '\\n' sha1sum > /dev/null");
    const double reference = curl_s + ref_sha_s;

    // The core, in its own process.
    nolt::e2e::HarnessDriver::Options options;
    options.settings_file = world.write_settings_file();
    options.data_dir = scratch / "data";
    if (const char* wrap = std::getenv("NOLT_BENCH_WRAP")) {
        // For profiling: run the harness under another program (strace, perf...).
        const fs::path script = scratch / "wrapped-harness";
        std::ofstream(script) << "#!/bin/sh\nexec " << wrap << " " << options.harness.string() << " \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
        options.harness = script;
    }
    nolt::e2e::HarnessDriver harness(options);
    // The reference leaves its files unsynced; on a journalled file system the
    // install's own flushes would otherwise wait for those bytes too.
    ::sync();
    const InstallRun install = timed_install(harness);
    const InstallRun verify = timed_install(harness);
    // The harness's own high-water mark. (The rusage of wait4 would not do:
    // a spawned child's maximum also counts the parent's memory before exec.)
    long peak_kib = 0;
    {
        std::ifstream status("/proc/" + std::to_string(harness.pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmHWM:")) peak_kib = std::atol(line.c_str() + 6);
        }
    }
    harness.finish();

    const fs::path root = scratch / "data" / "dev.nolt.client" / "minecraft";
    const fs::path installed = scratch / "installed.list";
    {
        std::ofstream l(installed);
        for (const auto& f : mojang.files()) l << (root / f.path).string() << "\n";
    }
    const double sha_s = run_timed("xargs -a " + quoted(installed) + " -d '\\n' sha1sum > /dev/null");

    const double install_ratio = install.total / reference;
    const double verify_speedup = sha_s / verify.total;
    const double peak_mib = peak_kib / 1024.0;
    std::printf("reference: curl %.3f s + sha1sum %.3f s = %.3f s\n", curl_s, ref_sha_s, reference);
    std::printf("install: %.3f s (metadata and plan %.3f s, files %.3f s), downloaded %s bytes\n", install.total,
                install.metadata, install.total - install.metadata, install.status["downloaded"].dump().c_str());
    std::printf("re-verification: %.3f s (metadata %.3f s), downloaded %s; sha1sum over the tree %.3f s\n",
                verify.total, verify.metadata, verify.status["downloaded"].dump().c_str(), sha_s);
    std::printf("install / reference = %.2f (target <= 1.00) %s\n", install_ratio, install_ratio <= 1.0 ? "ok" : "MISSED");
    std::printf("sha1sum / re-verification = %.2fx (target >= 3x) %s\n", verify_speedup, verify_speedup >= 3.0 ? "ok" : "MISSED");
    std::printf("peak memory of the harness = %.1f MiB (target < 64 MiB) %s\n", peak_mib, peak_mib < 64 ? "ok" : "MISSED");
    if (keep) std::printf("kept: %s\n", scratch.c_str());
    return 0;
}
