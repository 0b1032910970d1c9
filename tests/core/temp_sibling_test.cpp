/*
 * Checks the temporary names made beside a target file and the cleanup that later recognises them.
 * A name is the target's file name, ".nolt-part-", then process id, time and counter. The id lets
 * the cleanup tell files left by ended processes from those of a running one. The cleanup is
 * tested on a folder given by path and on one already open.
 */
#include "core/temp_sibling.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <unistd.h>

namespace nolt {
namespace {

namespace fs = std::filesystem;

TEST(TempSibling, NamesTheTargetPidTimeAndCounterInTheSameFolder) {
    const fs::path target = "/data/minecraft/versions/1.21.4/1.21.4.json";
    auto first = temp_sibling_path(target);
    auto second = temp_sibling_path(target);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parent_path(), target.parent_path());
    const std::regex form(R"(1\.21\.4\.json\.nolt-part-(\d+)-([1-9]\d*)-(0|[1-9]\d*))");
    std::smatch a, b;
    const std::string a_name = first->filename().string(), b_name = second->filename().string();
    ASSERT_TRUE(std::regex_match(a_name, a, form)) << a_name;
    ASSERT_TRUE(std::regex_match(b_name, b, form)) << b_name;
    EXPECT_EQ(a[1], std::to_string(::getpid()));
    // Exactly one apart only because no other thread draws a name between the two calls.
    EXPECT_EQ(std::stoull(b[3]), std::stoull(a[3]) + 1) << "the counter moves on every name";
    // Nanoseconds since 1970: 19 digits from 2001 until 2286.
    EXPECT_EQ(a[2].length(), 19u);
}

TEST(TempSibling, NamesNeverRepeatAcrossThreads) {
    std::set<fs::path> names;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // All threads name the same target, so only time and counter can keep the 8 * 500
                // names apart. The lock comes afterwards and guards just the set, so the naming
                // itself runs in parallel.
                auto name = temp_sibling_path("dir/file");
                std::lock_guard lock(mutex);
                names.insert(*name);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(names.size(), 4000u);
}

TEST(TempSibling, FirstNameOfAProcessCarriesCounterZero) {
    // The counter belongs to the process, and a forked child would inherit the count reached by
    // earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork
    EXPECT_EXIT(
        {
            auto name = temp_sibling_path("x");
            std::_Exit(name && name->filename().string().ends_with("-0") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TempSibling, RefusesATargetWithoutAFileName) {
    // std::filesystem reports "." and ".." as file names of such paths, so a check for an empty
    // file name alone would let them through.
    for (const char* target : {"/", "", "dir/", "dir/..", "..", ".", "dir/."}) {
        EXPECT_EQ(temp_sibling_path(target), fail("Nieprawidłowy plik.")) << target;
    }
    EXPECT_TRUE(temp_sibling_path("relative-name"));
}

// The id of a process that has just ended (ids are reused, but not this soon).
std::uint32_t ended_process_id() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    // Until the parent waits for it, an ended child remains as a zombie and its id still counts as
    // existing.
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<std::uint32_t>(child);
}

TEST(TempSibling, RemovesOnlyTheAbandonedFilesOfAFolder) {
    const std::string dead = std::to_string(ended_process_id());
    const std::string own = std::to_string(::getpid());
    const std::string abandoned = "a.jar.nolt-part-" + dead + "-1-0";
    for (const bool through_open_folder : {false, true}) {
        testing::TempFolder tmp;
        const fs::path folder = tmp / "objects";
        // Only this entry meets all conditions. The others each miss one: a running process's id,
        // no temporary suffix, "x" in place of the time, a folder, and a symbolic link.
        tmp.write("objects/" + abandoned, "left by a killed run");
        tmp.write("objects/b.jar.nolt-part-" + own + "-1-0", "this process's own");
        tmp.write("objects/c.jar", "installed");
        tmp.write("objects/c.jar.nolt-part-" + dead + "-x-0", "not of the form");
        tmp.write("elsewhere/kept", "kept");
        fs::create_directory(folder / ("d.nolt-part-" + dead + "-2-0"));
        fs::create_symlink(tmp / "elsewhere/kept", folder / ("e.nolt-part-" + dead + "-3-0"));

        std::size_t removed = 0;
        if (through_open_folder) {
            auto open = platform::open_directory(nullptr, folder);
            ASSERT_TRUE(open);
            removed = remove_abandoned_temp_files(*open);
        } else {
            removed = remove_abandoned_temp_files(folder);
        }
        EXPECT_EQ(removed, 1u) << through_open_folder;
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename());
        const std::set<std::string> expected = {"b.jar.nolt-part-" + own + "-1-0", "c.jar",
                                                "c.jar.nolt-part-" + dead + "-x-0", "d.nolt-part-" + dead + "-2-0",
                                                "e.nolt-part-" + dead + "-3-0"};
        EXPECT_EQ(left, expected) << through_open_folder;
        EXPECT_TRUE(fs::exists(tmp / "elsewhere/kept"));
    }
    // A folder that does not exist counts as nothing removed, not as an error.
    EXPECT_EQ(remove_abandoned_temp_files(fs::path("/nonexistent/folder")), 0u);
}

}  // namespace
}  // namespace nolt
