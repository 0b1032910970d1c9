// World backup benchmark (not pass/fail): a 1 GiB world of mixed file sizes
// backed up by the real create, beside `cp -r` plus `sha256sum` of the same
// files in the same run, with where the backup's time goes.
// Usage: nolt-backup-bench [--gib F] [--dir DIR]
#include "instance_store/store.hpp"
#include "world_backup/operations.hpp"
#include "world_backup/saves_scan.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Small, medium and large files in nested folders, `total` bytes in all.
std::size_t make_world(const fs::path& saves, std::uint64_t total) {
    std::mt19937_64 random(27);
    std::string block(8 * 1024 * 1024, '\0');
    for (char& c : block) c = static_cast<char>(random());
    std::uint64_t written = 0;
    std::size_t files = 0;
    while (written < total) {
        // By count mostly small region and player files, by bytes mostly large ones.
        const std::uint64_t pick = random() % 100;
        std::uint64_t size = pick < 80 ? 1024 + random() % (64 * 1024)
                             : pick < 98 ? 512 * 1024 + random() % (4 * 1024 * 1024)
                                         : 32 * 1024 * 1024 + random() % (32 * 1024 * 1024);
        size = std::min(size, total - written);
        const fs::path folder = saves / ("world-" + std::to_string(files % 4)) / ("dim-" + std::to_string(files % 3)) /
                                ("region-" + std::to_string(files % 16));
        fs::create_directories(folder);
        std::ofstream out(folder / ("r." + std::to_string(files) + ".mca"), std::ios::binary);
        for (std::uint64_t left = size; left > 0;) {
            const std::uint64_t n = std::min<std::uint64_t>(left, block.size() - (files % 4096));
            out.write(block.data() + (files % 4096), static_cast<std::streamsize>(n));
            left -= n;
        }
        written += size;
        ++files;
    }
    return files;
}

double run_shell(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return seconds_since(start);
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
    double gib = 1.0;
    fs::path base = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--gib") gib = std::atof(argv[i + 1]);
        if (arg == "--dir") base = argv[i + 1];
    }
    const fs::path root = base / ("nolt-backup-bench-" + std::to_string(::getpid()));
    const fs::path game_root = root / "minecraft";
    if (!nolt::instance_store::store_instance(game_root, {"bench", "Bench", "1.21.4", "Vanilla", 4})) return 1;
    const fs::path saves = game_root / "instances/bench/saves";
    const auto total = static_cast<std::uint64_t>(gib * 1024 * 1024 * 1024);
    const std::size_t files = make_world(saves, total);
    ::sync();
    std::printf("world: %zu files, %.2f GiB\n", files, static_cast<double>(total) / (1024.0 * 1024 * 1024));

    // The reference: a copy and one hash of every file, without any fsync.
    const double cp = run_shell("cp -r " + quoted(saves) + " " + quoted(root / "cp-copy"));
    const double sums = run_shell("cd " + quoted(root / "cp-copy") + " && find . -type f -print0 | xargs -0 sha256sum > /dev/null");
    ::sync();

    auto start = Clock::now();
    const auto made = nolt::world_backup::create_world_backup(game_root, "bench");
    const double backup = seconds_since(start);
    if (!made || !*made) {
        std::fprintf(stderr, "backup failed: %s\n", made ? "empty" : made.error().c_str());
        return 1;
    }
    const fs::path copy = game_root / "world-backups/bench" / (*made)->id / "saves";
    const auto manifest = nolt::world_backup::read_backup_manifest(copy.parent_path(), "bench", (*made)->id);

    // The parts of the backup, timed again one by one on the same files.
    start = Clock::now();
    (void)nolt::world_backup::scan_world_saves(saves);
    const double scan = seconds_since(start);
    start = Clock::now();
    (void)nolt::world_backup::check_backup_content(copy, *manifest);
    const double check = seconds_since(start);
    const double copy_phase = backup - 2 * check - 2 * scan;

    const double reference = cp + sums;
    std::printf("cp -r: %.2f s, sha256sum: %.2f s, together %.2f s\n", cp, sums, reference);
    std::printf("backup: %.2f s = %.2fx the reference\n", backup, backup / reference);
    std::printf("  copy with hash and fsync per file: ~%.2f s\n", copy_phase);
    std::printf("  content check of the copy, then of the source: %.2f s each\n", check);
    std::printf("  scans (first and last): %.3f s each\n", scan);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
