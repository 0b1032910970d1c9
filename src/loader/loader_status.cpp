/*
 * Keeps one progress record and two flags per loader for the life of the process. A run moves the
 * record from "idle" through "preparing" and "running" to "done", "cancelled" or "error"; every
 * write goes through update_state under the record's lock, and readers work on a copy. The flags
 * are atomics, so cancelling or checking a run does not wait for that lock. finish_loader_run must
 * come last, because clearing the running flag announces that the record is final.
 */
#include "loader/loader_status.hpp"

#include "core/guarded.hpp"
#include "core/saturating.hpp"
#include "loader/messages.hpp"


namespace nolt::loader {
namespace {

// A default record has no state text, so the start value is set explicitly; a reset in
// prepare_loader_state does not pass through "idle".
LoaderState idle_state() {
    LoaderState s;
    s.state = "idle";
    return s;
}

struct LoaderRuntime {
    Guarded<LoaderState> state{idle_state()};
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
};

// Both objects are created once, thread-safely, and never destroyed, so references to the flags
// stay valid. Any value other than fabric selects the Quilt record.
LoaderRuntime& runtime(const LoaderSpec& spec) {
    static auto* fabric = new LoaderRuntime();
    static auto* quilt = new LoaderRuntime();
    return spec.which == Loader::fabric ? *fabric : *quilt;
}

// A poisoned record shows nobody its text: readers get an empty record and
// writers skip their update.
template <class Update>
void update_state(const LoaderSpec& spec, Update update) {
    auto held = runtime(spec).state.lock(kPoisonedLockMessage);
    if (held) update(**held);
}

}  // namespace

std::atomic<bool>& loader_running_flag(const LoaderSpec& spec) { return runtime(spec).running; }
std::atomic<bool>& loader_cancel_flag(const LoaderSpec& spec) { return runtime(spec).cancel; }

LoaderState loader_state_snapshot(const LoaderSpec& spec) {
    auto copy = runtime(spec).state.snapshot(kPoisonedLockMessage);
    return copy ? *copy : LoaderState{};
}

void prepare_loader_state(const LoaderSpec& spec, const std::string& game, const std::string& message) {
    update_state(spec, [&](LoaderState& s) {
        // Replaces the whole record, so the loader version and counters of an earlier run do not
        // leak into this one.
        s = LoaderState{};
        s.state = "preparing";
        s.game = game;
        s.message = message;
    });
}

// Leaves the game and the other counters as they are; it relies on prepare_loader_state having
// zeroed them.
void mark_loader_running(const LoaderSpec& spec, const std::string& loader, std::uint64_t libraries) {
    update_state(spec, [&](LoaderState& s) {
        s.state = "running";
        s.loader = loader;
        s.files_total = libraries;
        s.message = worded(spec, text::kLibrariesRunning);
    });
}

void count_loader_library(const LoaderSpec& spec, std::uint64_t bytes) {
    update_state(spec, [&](LoaderState& s) {
        s.files_done = saturating_add(s.files_done, 1);
        // Separate from `transferred`: this grows once per handled library, the other with each
        // network chunk.
        s.downloaded = saturating_add(s.downloaded, bytes);
    });
}

void count_loader_transfer(const LoaderSpec& spec, std::uint64_t bytes) {
    update_state(spec, [&](LoaderState& s) { s.transferred = saturating_add(s.transferred, bytes); });
}

void finish_loader_run(const LoaderSpec& spec, const Result<void>& outcome) {
    LoaderRuntime& r = runtime(spec);
    update_state(spec, [&](LoaderState& s) {
        if (outcome) {
            s.state = "done";
            s.message = worded(spec, text::kInstallDone);
        } else {
            // Any failure while the cancel flag is set counts as "cancelled", even if its text is
            // a network error. A run that succeeded stays "done" although cancel was requested.
            s.state = r.cancel.load() ? "cancelled" : "error";
            s.message = outcome.error();
        }
    });
    // The queue runner takes the cleared flag as the sign that the final state is in place.
    r.running.store(false, std::memory_order_release);
}

Result<void> check_loader_cancel(const LoaderSpec& spec) {
    // Only reads the flag, so each later check fails too until the flag is cleared elsewhere.
    if (runtime(spec).cancel.load()) return fail(worded(spec, text::kCancelled));
    return {};
}

nlohmann::ordered_json loader_status_json(const LoaderState& state) {
    nlohmann::ordered_json out;
    // ordered_json keeps insertion order, so the order of these lines is the order in the reply.
    out["state"] = state.state;
    out["game"] = state.game;
    out["loader"] = state.loader;
    out["message"] = state.message;
    out["filesTotal"] = state.files_total;
    out["filesDone"] = state.files_done;
    out["downloaded"] = state.downloaded;
    out["transferred"] = state.transferred;
    return out;
}

#ifdef NOLT_TEST_HOOKS
void set_loader_state_poisoned_for_tests(const LoaderSpec& spec, bool poisoned) {
    runtime(spec).state.set_poisoned_for_tests(poisoned);
}
#endif

}  // namespace nolt::loader
