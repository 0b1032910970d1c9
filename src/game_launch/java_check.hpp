// The managed Java runtime a launch or a preflight may use: its receipt read,
// every file verified, its release file examined and java -version run, each
// time in full. Shares the Java state and busy flag with the Java view and
// the download queue.
#pragma once
#include "core/result.hpp"
#include "platform/target_system.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace nolt::game_launch {

inline constexpr std::string_view kWaitForJava = "Poczekaj na zakończenie operacji Java.";
inline constexpr std::string_view kNoManagedJava = "Brak zainstalowanej Java NOLT. Otwórz zakładkę Java.";

struct ManagedJava {
    std::string version;            // the receipt's version text
    std::filesystem::path java_exe;  // the verified java executable
};

// Verifies the runtime in `java_dir` and names its java executable. Refused at
// once with "Poczekaj na zakończenie operacji Java." while another Java
// operation runs; any other failure is also written into the Java state.
Result<ManagedJava> check_managed_java(const std::filesystem::path& java_dir, const platform::TargetSystem& target);

}  // namespace nolt::game_launch
