// Install and repair of one loader for one game version: the stable loader the
// metadata service names first, its profile, every library jar that is
// missing or damaged, then the receipt and a full verification.
#pragma once
#include "loader/loader_spec.hpp"

#include <filesystem>
#include <string>

namespace nolt::loader {

inline constexpr std::uint64_t kMaxInstallBytes = 256ull * 1024 * 1024;

// The install thread's body. Its outcome is the loader's final state; the
// running flag is cleared last.
void run_loader_install(const LoaderSpec& spec, const std::filesystem::path& game_root, const std::string& game);

// Hands the loader's work (flags, status and thread body) to the download
// queue's job runner. Called once at start-up, and by tests.
void register_loader_queue_work(const LoaderSpec& spec);

#ifdef NOLT_TEST_HOOKS
// Makes the next install runs of this loader throw before their first step
// (or run normally again), to show how the thread reports what it did not expect.
void set_loader_install_throws_for_tests(const LoaderSpec& spec, bool throws);
#endif

}  // namespace nolt::loader
