// Installing the Temurin runtime of one Java major: the Adoptium API asks
// which package is current, a matching installation is reused, otherwise the
// package is downloaded into a staging folder, checked twice, and handed to
// the extraction.
#pragma once
#include "core/result.hpp"
#include "platform/target_system.hpp"

#include <filesystem>
#include <string>

namespace nolt::java_runtime {

inline constexpr std::size_t kJavaCopyBufferBytes = 131'072;  // 128 KiB

// Installs (or keeps) the current runtime of `target` in `java_dir`.
Result<void> install_temurin_runtime(const std::filesystem::path& java_dir, const platform::TargetSystem& target);

// "Anulowano." once the Java cancel flag is set.
Result<void> check_java_cancelled();

// The redirect rule of the install's requests: at most three hops, each to
// https on one of the two release-asset hosts, with no port and no user.
Result<void> temurin_redirect_policy(int hop, const std::string& target);

}  // namespace nolt::java_runtime
