/*
 * Keeps the work that the installation areas register and hands out copies under one mutex. The
 * two lookups at the end fall back to an empty status or an empty path while nothing is
 * registered.
 */
#include "download_queue/phase_work.hpp"

#include "download_queue/phase_registry.hpp"

#include <mutex>
#include <optional>

namespace nolt::download_queue {
namespace {

struct Registry {
    std::mutex mutex;
    std::optional<LoaderWork> fabric;
    std::optional<LoaderWork> quilt;
    std::optional<JavaWork> java;
};

Registry& registry() {
    // Never destroyed, so detached threads can still use it while the process exits.
    static auto* r = new Registry();
    return *r;
}

}  // namespace

void register_loader_work(LoaderArea area, LoaderWork work) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    (area == LoaderArea::fabric ? r.fabric : r.quilt) = std::move(work);
}

void register_java_work(JavaWork work) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.java = std::move(work);
}

std::optional<LoaderWork> registered_loader_work(LoaderArea area) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Returned by copy, so callers run the area's functions without holding the registry mutex.
    return area == LoaderArea::fabric ? r.fabric : r.quilt;
}

std::optional<JavaWork> registered_java_work() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.java;
}

LoaderStatus loader_status_snapshot() {
    auto work = registered_loader_work(LoaderArea::fabric);
    // Calling an empty std::function would throw.
    if (!work || !work->snapshot) return {};
    return work->snapshot();
}

Result<std::filesystem::path> registered_java_base_dir() {
    auto work = registered_java_work();
    if (!work || !work->base_dir) return std::filesystem::path();
    return work->base_dir();
}

}  // namespace nolt::download_queue
