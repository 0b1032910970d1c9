/*
 * Collects loader metadata from an instance's enabled mods and turns the result into JSON. A
 * request takes the process-wide lock without waiting, resolves the mods folder, lists it and
 * walks the entries in order, reading those that fit the caps. A mod over a cap is counted as
 * skipped, while one that fails to read stays in the report marked unreadable, so one bad JAR
 * doesn't fail the request. The mutex and the poison flag are the state shared between requests.
 */
#include "instance_store/mod_metadata.hpp"

#include "core/plain_files.hpp"
#include "core/zip_reader.hpp"
#include "instance_store/listing.hpp"
#include "instance_store/store.hpp"
#include "platform/file_system.hpp"

#include <atomic>
#include <exception>
#include <mutex>

namespace nolt::instance_store {
namespace {

// The mutex is allocated once and never destroyed, so code still running during static destruction
// can use it.
std::mutex& check_mutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::atomic<bool>& check_poisoned() {
    static std::atomic<bool> poisoned{false};
    return poisoned;
}

// The check's lock, tried without waiting; a holder that leaves by an
// exception poisons it, and a poisoned lock counts as busy for good.
class CheckLock {
public:
    // The flag is checked after the lock is won, so poison set by the previous holder is seen
    // before any work starts.
    static Result<CheckLock> try_take() {
        std::unique_lock lock(check_mutex(), std::try_to_lock);
        if (!lock.owns_lock() || check_poisoned().load()) return fail(std::string(kModCheckBusyMessage));
        return CheckLock(std::move(lock));
    }
    // A moved-from lock owns nothing, so its destructor neither poisons nor unlocks.
    CheckLock(CheckLock&&) noexcept = default;
    ~CheckLock() {
        // Comparing with the count at construction lets a check begun during unwinding end
        // normally; only a new exception poisons. The flag is set before `lock_` is destroyed, so
        // the next holder sees it.
        if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_start_) check_poisoned().store(true);
    }

private:
    explicit CheckLock(std::unique_lock<std::mutex> lock)
        : lock_(std::move(lock)), exceptions_at_start_(std::uncaught_exceptions()) {}
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_start_;
};

// Whether the next mod may be inspected under the request's caps.
bool within_request_caps(const ModFileEntry& mod, std::size_t inspected, std::uint64_t listed_total) {
    // Four mods of 134217728 bytes fill the total of 536870912 exactly; a further mod of one byte
    // is then skipped.
    if (!mod.manageable || mod.bytes > kMaxInspectedJarBytes || inspected >= kMaxInspectedJars) return false;
    // Both terms are capped, so the sum cannot wrap.
    return listed_total + mod.bytes <= kMaxInspectedTotalBytes;
}

// Reads one top-level JAR in place; false when it is not readable within the rules.
bool read_jar_file(const std::filesystem::path& path, mod_inspect::ModMetadata& record,
                   mod_inspect::NestedBudget& budget) {
    const auto plain = check_plain_file_or_absent(path);
    if (!plain || !*plain) return false;
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return false;
    // The size is taken again from the opened file, since the file may have changed after the
    // listing was made.
    const auto size = platform::file_size(*file);
    if (!size || *size > kMaxInspectedJarBytes) return false;
    auto archive = ZipReader::open_descriptor(file->release());
    return archive && mod_inspect::read_jar_metadata(*archive, record, budget).has_value();
}

}  // namespace

Result<ModMetadataReport> inspect_mod_file(const std::filesystem::path& game_root, std::string_view id) {
    NOLT_TRY(const CheckLock held, CheckLock::try_take());
    NOLT_TRY(const auto mods_folder, instance_folder(game_root, id, "mods"));
    NOLT_TRY(const auto listing, inspect_instance(game_root, id));

    ModMetadataReport report;
    // One nested budget serves the whole request, so what an earlier JAR uses up is gone for later
    // ones.
    mod_inspect::NestedBudget budget;
    std::uint64_t listed_total = 0;
    for (const auto& mod : listing.mods) {
        if (!mod.enabled) continue;
        if (!within_request_caps(mod, report.mods.size(), listed_total)) {
            ++report.skipped;
            continue;
        }
        // Only accepted mods add to the total, so a small mod can still fit after a larger one was
        // skipped. The listed size counts even if the read then fails.
        listed_total += mod.bytes;
        mod_inspect::ModMetadata record;
        record.file = mod.name;
        if (!read_jar_file(mods_folder / mod.name, record, budget)) record.unreadable = true;
        report.mods.push_back(std::move(record));
    }
    return report;
}

nlohmann::ordered_json mod_metadata_report_json(const ModMetadataReport& report) {
    nlohmann::ordered_json mods = nlohmann::ordered_json::array();
    for (const auto& record : report.mods) mods.push_back(mod_inspect::mod_metadata_json(record));
    return {{"mods", std::move(mods)}, {"skipped", report.skipped}};
}

#ifdef NOLT_TEST_HOOKS
ModCheckHeldForTests::ModCheckHeldForTests() { check_mutex().lock(); }
ModCheckHeldForTests::~ModCheckHeldForTests() { check_mutex().unlock(); }
void set_mod_check_poisoned_for_tests(bool poisoned) { check_poisoned().store(poisoned); }
#endif

}  // namespace nolt::instance_store
