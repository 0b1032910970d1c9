// Install benchmark: a synthetic release shaped like 1.20.1 (about 3,600
// asset objects, 50 libraries, a 23 MB client jar) served by the fake world.
// Each round times, in turn (the order flips from round to round):
//   - the durable reference: eight workers, each fetching its share of the
//     files over one connection with curl, flushing every file to the disk
//     (`sync --data`) and hashing its share with one sha1sum;
//   - the earlier reference: curl --parallel --parallel-max 8, files left
//     unflushed, then one sha1sum over all of them;
//   - the install through nolt-harness into an empty game root, then a second
//     install (every file verified in place), then sha1sum over the installed
//     tree, eight in parallel and one alone.
// The ratios are taken round by round and printed as min / median / max,
// beside the harness's peak resident memory.
// Usage: nolt-install-bench [--scale F] [--rounds N] [--keep]
//   F scales asset sizes; N rounds (default 5).
// Environment: NOLT_BENCH_PROBE=1 times the fake server alone first;
// NOLT_BENCH_WRAP="perf record -g -o FILE" runs the harness under a profiler;
// NOLT_BENCH_HARNESS=PATH runs another build's nolt-harness (to compare two).
#include "e2e/harness_driver.hpp"
#include "fakeworld/mojang_world.hpp"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::size_t kReferenceWorkers = 8;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void run_or_exit(const std::string& command) {
    if (const int rc = std::system(command.c_str()); rc != 0) {
        std::cerr << "command failed (" << rc << "): " << command << "\n";
        std::exit(1);
    }
}

// Every step starts with no dirty data of an earlier one waiting for the disk.
double run_timed(const std::string& command) {
    ::sync();
    const auto start = Clock::now();
    run_or_exit(command);
    return seconds_since(start);
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Moves a round's files out of the way instead of deleting them: on ext4
// without a journal, inodes freed in the last minute are skipped (one by one)
// when new ones are allocated, which would slow every step after a removal.
// The scratch folder goes as a whole at the end.
void set_aside(const fs::path& folder) {
    static int count = 0;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    const fs::path away = folder.parent_path() / ("set-aside-" + std::to_string(++count));
    fs::rename(folder, away, ec);
    if (ec) {
        std::cerr << "cannot move " << folder << " aside: " << ec.message() << "\n";
        std::exit(1);
    }
}

struct InstallRun {
    double total = 0;     // submit to "done"
    double metadata = 0;  // submit to "running" (manifest, document, index, plan, stored metadata)
    json status;
};

InstallRun timed_install(nolt::e2e::HarnessDriver& harness) {
    ::sync();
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

// The files of a tree split into `parts` lists of consecutive paths (as a
// script splits its work), written as `<stem>.<i>`, and the whole list.
std::vector<fs::path> write_lists(const fs::path& stem, const fs::path& root,
                                  const std::vector<nolt::fakeworld::MojangFile>& files, std::size_t parts) {
    std::vector<fs::path> lists;
    std::ofstream all(stem.string() + ".all");
    for (const auto& f : files) all << (root / f.path).string() << "\n";
    for (std::size_t i = 0; i < parts; ++i) {
        lists.push_back(stem.string() + "." + std::to_string(i));
        std::ofstream part(lists.back());
        const std::size_t begin = files.size() * i / parts, end = files.size() * (i + 1) / parts;
        for (std::size_t k = begin; k < end; ++k) part << (root / files[k].path).string() << "\n";
    }
    return lists;
}

// Runs each command in parallel through one xargs; fails when any fails.
std::string in_parallel(const fs::path& scratch, const std::string& name, const std::vector<std::string>& commands) {
    const fs::path file = scratch / (name + ".commands");
    std::ofstream out(file);
    for (const std::string& c : commands) out << c << "\n";
    return "xargs -a " + quoted(file) + " -d '\\n' -P " + std::to_string(commands.size()) + " -n 1 sh -c";
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

void print_row(const char* name, const std::vector<double>& values, const char* unit) {
    const Spread s = spread_of(values);
    std::printf("  %-44s %8.3f %8.3f %8.3f %s\n", name, s.min, s.median, s.max, unit);
}

void print_target(const char* what, const std::vector<double>& values, bool at_most, double bound) {
    const double median = spread_of(values).median;
    const bool ok = at_most ? median <= bound : median >= bound;
    std::printf("%s: median %.2f (target %s %.2f) %s\n", what, median, at_most ? "<=" : ">=", bound,
                ok ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    double scale = 1.0;
    int rounds = 5;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::atof(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::cerr << "usage: nolt-install-bench [--scale F] [--rounds N] [--keep]\n";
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
    const std::string curl_base = "curl --silent --show-error --fail --cacert " + quoted(world.ca_file()) +
                                  " --connect-to ::127.0.0.1:" + std::to_string(world.port());

    // Checks that the fake server is not what sets the pace: per-request
    // latency on a kept-alive connection, and one large answer.
    if (std::getenv("NOLT_BENCH_PROBE")) {
        const std::string base = curl_base + " -o /dev/null ";
        const auto& jar = mojang.file("versions/1.20.1/1.20.1.jar");
        std::printf("probe: one 23 MB file %.3f s\n", run_timed(base + "https://" + jar.host + jar.url_path));
        std::string many;
        for (std::size_t i = 0; i < 100; ++i) {
            many += " https://" + mojang.files()[i].host + mojang.files()[i].url_path + " -o /dev/null";
        }
        std::printf("probe: 100 small files, one connection %.3f s\n", run_timed(base + "-Z --parallel-max 1" + many));
    }
    std::cout << "release: " << mojang.files().size() << " files, " << mojang.total_bytes() / 1048576.0 << " MiB, "
              << rounds << " rounds\n";

    // The references' download lists.
    const fs::path ref = scratch / "reference";
    const auto write_config = [&](const fs::path& config, std::size_t begin, std::size_t end) {
        std::ofstream c(config);
        for (std::size_t k = begin; k < end; ++k) {
            const auto& f = mojang.files()[k];
            c << "url = \"https://" << f.host << f.url_path << "\"\noutput = \"" << (ref / f.path).string() << "\"\n";
        }
    };
    const std::size_t count = mojang.files().size();
    write_config(scratch / "curl.conf", 0, count);
    const std::vector<fs::path> ref_lists = write_lists(scratch / "reference.list", ref, mojang.files(), kReferenceWorkers);
    std::vector<std::string> durable_workers;
    for (std::size_t i = 0; i < kReferenceWorkers; ++i) {
        const fs::path config = scratch / ("curl." + std::to_string(i) + ".conf");
        write_config(config, count * i / kReferenceWorkers, count * (i + 1) / kReferenceWorkers);
        const std::string list = quoted(ref_lists[i]);
        durable_workers.push_back(curl_base + " --create-dirs --config " + quoted(config) + " && xargs -a " + list +
                                  " -d '\\n' sync --data && xargs -a " + list + " -d '\\n' sha1sum >/dev/null");
    }
    const std::string durable_reference = in_parallel(scratch, "durable", durable_workers);
    const std::string old_curl =
        curl_base + " --parallel --parallel-max 8 --create-dirs --config " + quoted(scratch / "curl.conf");
    const std::string old_ref_sha = "xargs -a " + quoted(scratch / "reference.list.all") + " -d '\\n' sha1sum > /dev/null";

    const fs::path root = scratch / "data" / "dev.nolt.client" / "minecraft";
    const std::vector<fs::path> installed_lists =
        write_lists(scratch / "installed.list", root, mojang.files(), kReferenceWorkers);
    std::vector<std::string> sha_workers;
    for (const fs::path& list : installed_lists) sha_workers.push_back("xargs -a " + quoted(list) + " -d '\\n' sha1sum >/dev/null");
    const std::string parallel_sha = in_parallel(scratch, "verify", sha_workers);
    const std::string single_sha = "xargs -a " + quoted(scratch / "installed.list.all") + " -d '\\n' sha1sum > /dev/null";

    // The core, in its own process.
    nolt::e2e::HarnessDriver::Options options;
    options.settings_file = world.write_settings_file();
    options.data_dir = scratch / "data";
    if (const char* other = std::getenv("NOLT_BENCH_HARNESS")) options.harness = other;
    if (const char* wrap = std::getenv("NOLT_BENCH_WRAP")) {
        // For profiling: run the harness under another program (strace, perf...).
        const fs::path script = scratch / "wrapped-harness";
        std::ofstream(script) << "#!/bin/sh\nexec " << wrap << " " << options.harness.string() << " \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
        options.harness = script;
    }
    nolt::e2e::HarnessDriver harness(options);

    std::vector<double> durable_s, old_curl_s, old_sha_s, install_s, files_s, verify_s, verify_files_s, par_sha_s,
        one_sha_s;
    std::vector<double> vs_durable, vs_old, verify_vs_par, verify_vs_one;
    for (int round = 0; round < rounds; ++round) {
        const auto references = [&] {
            set_aside(ref);
            durable_s.push_back(run_timed(durable_reference));
            set_aside(ref);
            old_curl_s.push_back(run_timed(old_curl));
            old_sha_s.push_back(run_timed(old_ref_sha));
        };
        const auto installs = [&] {
            set_aside(root);
            const InstallRun install = timed_install(harness);
            install_s.push_back(install.total);
            files_s.push_back(install.total - install.metadata);
            if (install.status["downloaded"] != mojang.total_bytes()) {
                std::cerr << "the install downloaded " << install.status["downloaded"] << " bytes\n";
                return false;
            }
            const InstallRun verify = timed_install(harness);
            verify_s.push_back(verify.total);
            verify_files_s.push_back(verify.total - verify.metadata);
            par_sha_s.push_back(run_timed(parallel_sha));
            one_sha_s.push_back(run_timed(single_sha));
            return verify.status["downloaded"] == 0;
        };
        if (round % 2 == 0) references();
        if (!installs()) {
            std::cerr << "the second install downloaded files again\n";
            return 1;
        }
        if (round % 2 == 1) references();
        vs_durable.push_back(install_s.back() / durable_s.back());
        vs_old.push_back(install_s.back() / (old_curl_s.back() + old_sha_s.back()));
        verify_vs_par.push_back(verify_s.back() / par_sha_s.back());
        verify_vs_one.push_back(verify_s.back() / one_sha_s.back());
        std::fprintf(stderr, "round %d: install %.3f s, durable reference %.3f s, re-verification %.3f s\n", round + 1,
                     install_s.back(), durable_s.back(), verify_s.back());
    }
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

    std::vector<double> old_total;
    for (std::size_t i = 0; i < old_curl_s.size(); ++i) old_total.push_back(old_curl_s[i] + old_sha_s[i]);
    std::printf("%-46s %8s %8s %8s\n", "figure", "min", "median", "max");
    print_row("durable reference (8 x curl, sync, sha1sum)", durable_s, "s");
    print_row("earlier reference (curl --parallel 8)", old_curl_s, "s");
    print_row("  + one sha1sum", old_sha_s, "s");
    print_row("  = earlier reference", old_total, "s");
    print_row("install", install_s, "s");
    print_row("  of which the files", files_s, "s");
    print_row("re-verification", verify_s, "s");
    print_row("  of which the files", verify_files_s, "s");
    print_row("sha1sum over the tree, 8 in parallel", par_sha_s, "s");
    print_row("sha1sum over the tree, one", one_sha_s, "s");
    print_row("install / durable reference", vs_durable, "");
    print_row("install / earlier reference", vs_old, "");
    print_row("re-verification / parallel sha1sum", verify_vs_par, "");
    print_row("re-verification / one sha1sum", verify_vs_one, "");
    print_target("install / durable reference", vs_durable, true, 1.0);
    print_target("install / earlier reference", vs_old, true, 1.5);
    print_target("re-verification / parallel sha1sum", verify_vs_par, true, 0.5);
    const double peak_mib = peak_kib / 1024.0;
    std::printf("peak memory of the harness = %.1f MiB (target < 32 MiB) %s\n", peak_mib, peak_mib < 32 ? "ok" : "MISSED");
    if (keep) std::printf("kept: %s\n", scratch.c_str());
    return 0;
}
