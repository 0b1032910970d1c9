/*
 * Turns a version document and its asset index into a checked list of files to download.
 * build_vanilla_plan first confirms the version, then gathers the client jar, libraries, log
 * configuration and asset objects in one map keyed by path, and last sums the sizes and moves the
 * tasks into a vector. Tasks from the version document pass through make_download_task, which
 * compares their URL with one built by Endpoints; asset objects get theirs from the hash alone.
 * The first error ends the build, so a caller gets a complete plan or none.
 */
#include "downloader/plan.hpp"

#include "core/game_version.hpp"
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "downloader/metadata.hpp"

namespace nolt::downloader {
namespace {

constexpr const char* kUnsupportedVersion = "Nieobsługiwana wersja gry.";
constexpr const char* kNoLibraries = "Brak listy bibliotek.";
constexpr const char* kTooManyLibraries = "Za dużo bibliotek.";
constexpr const char* kOldNatives = "Ta wersja używa jeszcze nieobsługiwanego formatu bibliotek natywnych.";
constexpr const char* kBadLibraryPath = "Nieprawidłowa ścieżka biblioteki.";
constexpr const char* kNoAssetIndex = "Brak indeksu zasobów.";
constexpr const char* kTooManyAssets = "Za dużo zasobów.";
constexpr const char* kPlanTooLarge = "Instalacja przekracza limit 5 GiB.";
constexpr const char* kBadObjectName = "Nieprawidłowa nazwa obiektu.";
constexpr const char* kUnofficialSource = "Odrzucono adres lub ścieżkę spoza oficjalnego źródła.";
constexpr const char* kPlanConflict = "Konflikt plików w metadanych.";
constexpr const char* kUnsupportedRules = "Nieobsługiwane reguły biblioteki.";
constexpr const char* kUnsupportedRule = "Nieobsługiwana reguła biblioteki.";
constexpr const char* kFeatureRules = "Nieobsługiwane reguły funkcji biblioteki.";
constexpr const char* kOsVersionRule = "Nieobsługiwana reguła systemu.";

const nlohmann::json& null_value() {
    // Allocated once and never freed, so references to it stay valid even while other statics are
    // destroyed at exit.
    static const nlohmann::json* value = new nlohmann::json(nullptr);
    return *value;
}

// The value at `key`, or JSON null when it is missing or `value` is no object.
const nlohmann::json& at_or_null(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* member = json::find_member(value, key);
    return member ? *member : null_value();
}

// Whether one rule's "os" matches the target system; an error for "os"."version".
Result<bool> os_applies(const nlohmann::json& rule, const platform::TargetSystem& target) {
    const nlohmann::json* os = json::find_member(rule, "os");
    // A rule without an "os" object applies to every system.
    if (!os || !os->is_object()) return true;
    // Versions are not compared here, so such a rule is refused rather than treated as a match or
    // a mismatch.
    if (os->contains("version")) return fail(kOsVersionRule);
    bool applies = true;
    if (const nlohmann::json* name = json::find_member(*os, "name"); name && name->is_string()) {
        // Name and architecture must both agree when both are given; one that is absent or not a
        // string does not restrict the rule.
        applies = applies && name->get_ref<const std::string&>() == target.rules_os_name;
    }
    if (const nlohmann::json* arch = json::find_member(*os, "arch"); arch && arch->is_string()) {
        const auto& a = arch->get_ref<const std::string&>();
        applies = applies && target.rules_arch_applies(a);
    }
    return applies;
}

Result<void> add_libraries(PlanMap& plan, const nlohmann::json& libraries, const Endpoints& endpoints,
                           const platform::TargetSystem& target) {
    if (!libraries.is_array()) return fail(kNoLibraries);
    if (libraries.size() > kMaxLibraries) return fail(kTooManyLibraries);
    for (const nlohmann::json& library : libraries) {
        // Rules are evaluated before the rest of the entry, so a library meant for another system
        // may have old natives or no artifact without failing the plan.
        NOLT_TRY(const bool allowed, evaluate_library_rules(library, target));
        if (!allowed) continue;
        if (json::find_member(library, "natives")) return fail(kOldNatives);
        // A missing level yields JSON null, and the next read then reports the missing "path"
        // field, so no separate checks are needed.
        const nlohmann::json& artifact = at_or_null(at_or_null(library, "downloads"), "artifact");
        NOLT_TRY(std::string path, read_text_field(artifact, "path"));
        if (!is_safe_relative_path(path) || !path.ends_with(".jar")) return fail(kBadLibraryPath);
        // The same path names the file under "libraries/" and builds the expected URL, so the
        // document's URL has to agree with where the file is stored.
        NOLT_TRY(DownloadTask task, make_download_task(artifact, "libraries/" + path, endpoints.library(path)));
        NOLT_TRY_VOID(insert_plan_entry(plan, std::move(task)));
    }
    return {};
}

Result<void> add_log_configuration(PlanMap& plan, const nlohmann::json& version_document) {
    const nlohmann::json* logging = json::find_member(version_document, "logging");
    const nlohmann::json* client = logging ? json::find_member(*logging, "client") : nullptr;
    const nlohmann::json* file = client ? json::find_member(*client, "file") : nullptr;
    // The log configuration is optional: if any of the three levels is missing, nothing is added
    // and the build goes on. Once "file" exists, its fields are required.
    if (!file) return {};
    NOLT_TRY(std::string id, read_text_field(*file, "id"));
    NOLT_TRY(DownloadTask task, client_jar_task(*file, "assets/log_configs/" + id, id));
    return insert_plan_entry(plan, std::move(task));
}

// Passing null for an absent member lets the shared checks report it as missing, just as they do
// for a plain JSON document.
const nlohmann::json* member_of(const std::optional<nlohmann::json>& member) { return member ? &*member : nullptr; }

Result<void> add_asset_objects(PlanMap& plan, const AssetIndex& asset_index, const Endpoints& endpoints) {
    // An absent object list is an error, while an empty one passes and adds nothing.
    if (!asset_index.objects) return fail(kNoAssetIndex);
    if (asset_index.objects->size() > kMaxAssetObjects) return fail(kTooManyAssets);
    for (const AssetObject& object : *asset_index.objects) {
        NOLT_TRY(std::string hash, check_sha1_member(member_of(object.hash), "hash"));
        NOLT_TRY(std::uint64_t size, check_size_member(member_of(object.size)));
        std::string path = "assets/objects/" + hash.substr(0, 2) + "/" + hash;
        std::string url = endpoints.resource(hash);
        // Path and URL are built above because the hash is moved away here. Two assets with the
        // same content share a hash and so a path; insert_plan_entry keeps one of them, or reports
        // a conflict if their sizes differ.
        NOLT_TRY_VOID(insert_plan_entry(plan, DownloadTask{std::move(path), std::move(url), std::move(hash), size}));
    }
    return {};
}

}  // namespace

bool is_safe_relative_path(std::string_view text) {
    return text.size() <= kMaxRelativePathBytes && !any_bad_segment(text, '/');
}

Result<bool> evaluate_library_rules(const nlohmann::json& library, const platform::TargetSystem& target) {
    const nlohmann::json* rules = json::find_member(library, "rules");
    if (!rules) return true;
    if (!rules->is_array()) return fail(kUnsupportedRules);
    // The last rule that applies decides, starting from refusal. With "allow" for all systems
    // followed by "disallow" for the name "osx", a target named "osx" goes from true to false, and
    // another stays true. An empty list therefore refuses the library, whereas a missing one
    // allows it.
    bool allowed = false;
    for (const nlohmann::json& rule : *rules) {
        NOLT_TRY(std::string action, read_text_field(rule, "action"));
        if (action != "allow" && action != "disallow") return fail(kUnsupportedRule);
        // Tested before the system match, so a rule with features fails the plan even if it is for
        // another system.
        if (rule.contains("features")) return fail(kFeatureRules);
        NOLT_TRY(const bool applies, os_applies(rule, target));
        if (applies) allowed = action == "allow";
    }
    return allowed;
}

// Serves the log configuration as well as the client jar. The SHA-1 is read first because the
// expected URL contains it; make_download_task then holds the document's own URL against the
// result.
Result<DownloadTask> client_jar_task(const nlohmann::json& value, const std::string& target, std::string_view file_name) {
    if (!is_safe_path_segment(file_name)) return fail(kBadObjectName);
    NOLT_TRY(std::string sha1, read_sha1_field(value, "sha1"));
    return make_download_task(value, target, Endpoints::from_settings().object(sha1, file_name));
}

Result<DownloadTask> make_download_task(const nlohmann::json& value, const std::string& target,
                                        const std::string& expected_url) {
    if (!is_safe_relative_path(target)) return fail(kUnofficialSource);
    NOLT_TRY(std::string url, read_text_field(value, "url"));
    if (url != expected_url) return fail(kUnofficialSource);
    NOLT_TRY(std::string sha1, read_sha1_field(value, "sha1"));
    NOLT_TRY(std::uint64_t size, read_size_field(value));
    return DownloadTask{target, expected_url, std::move(sha1), size};
}

Result<void> insert_plan_entry(PlanMap& plan, DownloadTask task) {
    // try_emplace leaves `task` as it is when the path is taken already.
    auto [it, inserted] = plan.try_emplace(task.path, std::move(task));
    if (inserted) return {};
    const DownloadTask& existing = it->second;
    // The paths are equal already, being the map key. Identical repeats are harmless, but a
    // different source, digest or size would leave it open which file belongs there.
    if (existing.url == task.url && existing.sha1 == task.sha1 && existing.size == task.size) return {};
    return fail(kPlanConflict);
}

Result<std::vector<DownloadTask>> build_vanilla_plan(std::string_view version_id, const nlohmann::json& version_document,
                                                     const nlohmann::json& asset_index,
                                                     const platform::TargetSystem& target) {
    return build_vanilla_plan(version_id, version_document, asset_index_of(asset_index), target);
}

Result<std::vector<DownloadTask>> build_vanilla_plan(std::string_view version_id, const nlohmann::json& version_document,
                                                     const AssetIndex& asset_index,
                                                     const platform::TargetSystem& target) {
    if (!is_supported_game_version(version_id)) return fail(kUnsupportedVersion);
    NOLT_TRY(std::string id, read_text_field(version_document, "id"));
    // The document must name the version asked for, or the files of one version would be stored in
    // the folder of another.
    if (id != version_id) return fail(kUnsupportedVersion);

    const Endpoints endpoints = Endpoints::from_settings();
    PlanMap plan;
    const std::string version(version_id);
    const nlohmann::json& client = at_or_null(at_or_null(version_document, "downloads"), "client");
    NOLT_TRY(DownloadTask jar, client_jar_task(client, "versions/" + version + "/" + version + ".jar", "client.jar"));
    NOLT_TRY_VOID(insert_plan_entry(plan, std::move(jar)));
    NOLT_TRY_VOID(add_libraries(plan, at_or_null(version_document, "libraries"), endpoints, target));
    NOLT_TRY_VOID(add_log_configuration(plan, version_document));
    NOLT_TRY_VOID(add_asset_objects(plan, asset_index, endpoints));

    std::vector<DownloadTask> tasks;
    tasks.reserve(plan.size());
    std::uint64_t total = 0;
    for (auto& [path, task] : plan) {
        // Subtracting from the limit avoids overflow in the sum, and total never exceeds the
        // limit, so the difference cannot wrap. With 5,368,709,000 bytes counted, a task of 120
        // bytes still fits and one of 121 is refused.
        if (task.size > kMaxPlanBytes - total) return fail(kPlanTooLarge);
        total += task.size;
        // Walking the map gives the order by path, and files shared by several entries were merged
        // before, so they count once.
        tasks.push_back(std::move(task));
    }
    return tasks;
}

}  // namespace nolt::downloader
