// The largest hostile archive declares gigabytes in a few KiB: every reader
// refuses it from its central directory, without inflating anything. Each
// reader runs in a child process of its own, so the peak it reports is its
// own and not that of the tests before it.
#include "fakeworld/hostile_archives.hpp"
#include "modrinth/resource_install.hpp"
#include "pack_install/pack_plan.hpp"
#include "fakeworld/modpack_world.hpp"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace nolt::pack_install {
namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Runs `reader` in a child; the child exits 0 when the reader refused with
// `message` and its peak grew by less than `limit_kib` over where it began.
void expect_bounded_refusal(const std::function<std::string()>& reader, const std::string& message, long limit_kib) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const long start = status_kib("VmRSS");
        const bool refused = reader() == message;
        const long grown = status_kib("VmHWM") - start;
        _exit(!refused ? 2 : grown < limit_kib ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not refused with the expected text, 3: peak memory over the bound";
}

TEST(HostileArchiveMemory, TheLargestIsRefusedWithinASmallPeak) {
    const auto largest = fakeworld::largest_hostile_case();
    auto resource_entries = largest.entries;
    fakeworld::ArchiveEntry mcmeta;
    mcmeta.name = "pack.mcmeta";
    mcmeta.data = "{}";
    resource_entries.insert(resource_entries.begin(), mcmeta);
    const std::string resource = fakeworld::make_zip(resource_entries);
    const std::string pack = fakeworld::make_mrpack(fakeworld::mrpack_index(), largest.entries);
    ASSERT_LT(resource.size(), 8192u);
    constexpr long kLimitKib = 16 * 1024;
    expect_bounded_refusal([&] { return modrinth::check_resource_zip(resource, "resourcepack").error(); },
                           largest.message, kLimitKib);
    expect_bounded_refusal([&] { return plan_pack_archive(pack).error(); }, largest.message, kLimitKib);
}

}  // namespace
}  // namespace nolt::pack_install
