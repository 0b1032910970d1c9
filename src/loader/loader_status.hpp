// The process-wide progress record of each loader and the two flags that start
// and stop its install run. Fabric and Quilt never share a record or a flag.
#pragma once
#include "download_queue/phase_work.hpp"
#include "loader/loader_spec.hpp"

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace nolt::loader {

// state, game, loader, message, filesTotal, filesDone, downloaded, transferred.
using LoaderState = download_queue::LoaderStatus;

// The flags live beside the record, outside its lock.
std::atomic<bool>& loader_running_flag(const LoaderSpec& spec);
std::atomic<bool>& loader_cancel_flag(const LoaderSpec& spec);

// A copy of the record; empty texts and zeros when its lock is poisoned.
LoaderState loader_state_snapshot(const LoaderSpec& spec);

// The queue runner's "preparing" step: state, game, empty loader, message and
// zero counters.
void prepare_loader_state(const LoaderSpec& spec, const std::string& game, const std::string& message);
// The library phase begins: state "running", the loader version and the count.
void mark_loader_running(const LoaderSpec& spec, const std::string& loader, std::uint64_t libraries);
// One library handled: filesDone + 1, downloaded + `bytes`.
void count_loader_library(const LoaderSpec& spec, std::uint64_t bytes);
// Network bytes received for a jar (saturating).
void count_loader_transfer(const LoaderSpec& spec, std::uint64_t bytes);
// The end of a run: "done", or "cancelled"/"error" with the failure text.
// Then clears the running flag (release), also when the record is poisoned.
void finish_loader_run(const LoaderSpec& spec, const Result<void>& outcome);

// The cancel text when the loader's cancel flag is set.
Result<void> check_loader_cancel(const LoaderSpec& spec);

// The `LoaderStatus` reply, members in their fixed order.
nlohmann::ordered_json loader_status_json(const LoaderState& state);

#ifdef NOLT_TEST_HOOKS
// Marks the record's lock as poisoned (or healthy again).
void set_loader_state_poisoned_for_tests(const LoaderSpec& spec, bool poisoned);
#endif

}  // namespace nolt::loader
