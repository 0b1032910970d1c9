#include "core/temp_sibling.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <regex>
#include <thread>
#include <set>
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork
    EXPECT_EXIT(
        {
            auto name = temp_sibling_path("x");
            std::_Exit(name && name->filename().string().ends_with("-0") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TempSibling, RefusesATargetWithoutAFileName) {
    for (const char* target : {"/", "", "dir/", "dir/..", "..", ".", "dir/."}) {
        EXPECT_EQ(temp_sibling_path(target), fail("Nieprawidłowy plik.")) << target;
    }
    EXPECT_TRUE(temp_sibling_path("relative-name"));
}

}  // namespace
}  // namespace nolt
