// The system the game and its Java runtime are installed for: the one place
// that says which library rules apply, which Temurin package is fetched and
// how it is packed, where the runtime's java executable lies and how a
// classpath is joined. Two values exist: the Windows x64 one and the Linux
// x64 one; `game_target_system` is the one this build installs for.
#pragma once

#include <array>
#include <string_view>

namespace nolt::platform {

enum class RuntimePackageKind {
    zip,     // a ZIP archive
    tar_gz,  // a gzip-compressed tar archive
};

struct TargetSystem {
    // Shown by the views, e.g. "Linux x64".
    std::string_view label;
    // A library rule's "os"."name" that applies to this system.
    std::string_view rules_os_name;
    // The "os"."arch" values that apply to this system.
    std::array<std::string_view, 3> rules_arch_names;
    // The Temurin query's and answer's `os`, `architecture` and `image_type`.
    std::string_view temurin_os;
    std::string_view temurin_architecture;
    std::string_view temurin_image_type;
    RuntimePackageKind package_kind;
    // The package file name: "{}" the major, then "{}" the release's version part.
    std::string_view package_name_template;
    // The java executable inside the runtime's root folder, '/'-separated.
    std::string_view java_executable;
    // Joins the entries of a Java classpath.
    char classpath_separator;

    bool rules_arch_applies(std::string_view arch) const {
        for (std::string_view name : rules_arch_names) {
            if (arch == name) return true;
        }
        return false;
    }
};

inline constexpr TargetSystem kWindowsX64{
    .label = "Windows x64",
    .rules_os_name = "windows",
    .rules_arch_names = {"x64", "amd64", "x86_64"},
    .temurin_os = "windows",
    .temurin_architecture = "x64",
    .temurin_image_type = "jre",
    .package_kind = RuntimePackageKind::zip,
    .package_name_template = "OpenJDK{}U-jre_x64_windows_hotspot_{}.zip",
    .java_executable = "bin/java.exe",
    .classpath_separator = ';',
};

inline constexpr TargetSystem kLinuxX64{
    .label = "Linux x64",
    .rules_os_name = "linux",
    .rules_arch_names = {"x64", "amd64", "x86_64"},
    .temurin_os = "linux",
    .temurin_architecture = "x64",
    .temurin_image_type = "jre",
    .package_kind = RuntimePackageKind::tar_gz,
    .package_name_template = "OpenJDK{}U-jre_x64_linux_hotspot_{}.tar.gz",
    .java_executable = "bin/java",
    .classpath_separator = ':',
};

// The system this build installs the game and its runtimes for.
const TargetSystem& game_target_system();

}  // namespace nolt::platform
