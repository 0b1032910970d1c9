// The mod check of one instance: the loader metadata of its enabled mod JARs,
// read in listing order under the per-request caps. Nothing is changed on disk
// and nothing in a JAR is run; one check runs at a time.
#pragma once
#include "core/result.hpp"
#include "mod_inspect/jar_metadata.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace nolt::instance_store {

inline constexpr const char* kModCheckBusyMessage = "Kontrola modów już trwa.";
inline constexpr std::size_t kMaxInspectedJars = 128;
inline constexpr std::uint64_t kMaxInspectedJarBytes = 134'217'728;
inline constexpr std::uint64_t kMaxInspectedTotalBytes = 536'870'912;

struct ModMetadataReport {
    std::vector<mod_inspect::ModMetadata> mods;
    std::uint64_t skipped = 0;  // enabled mods left out by the caps or not manageable
};

// The report of instance `id`; kModCheckBusyMessage while another check runs.
Result<ModMetadataReport> inspect_mod_file(const std::filesystem::path& game_root, std::string_view id);

// The report as the command answers it, keys in their fixed order.
nlohmann::ordered_json mod_metadata_report_json(const ModMetadataReport& report);

#ifdef NOLT_TEST_HOOKS
// Holds the check's lock as a running check would, until the returned value is dropped.
class ModCheckHeldForTests {
public:
    ModCheckHeldForTests();
    ~ModCheckHeldForTests();
    ModCheckHeldForTests(const ModCheckHeldForTests&) = delete;
    ModCheckHeldForTests& operator=(const ModCheckHeldForTests&) = delete;
};
void set_mod_check_poisoned_for_tests(bool poisoned);
#endif

}  // namespace nolt::instance_store
