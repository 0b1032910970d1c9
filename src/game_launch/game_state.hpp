// The one game the launcher runs at a time: its process-wide state record, the
// slot that hands the started process to its watcher, and the watcher thread
// "nolt-game" that records how the game ended and frees the download queue.
#pragma once
#include "core/guarded.hpp"
#include "core/result.hpp"
#include "download_queue/hold.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolt::platform {
class Process;
}

namespace nolt::game_launch {

inline constexpr std::string_view kGameStateUnavailable = "Stan gry niedostępny.";
inline constexpr std::string_view kCloseGameFirst = "Najpierw zamknij Minecraft.";
inline constexpr std::string_view kGameAlreadyStarting = "Minecraft jest już uruchamiany lub działa.";
inline constexpr std::string_view kCannotWatchGame = "Nie można monitorować procesu Minecraft.";

// Phase words of the record, compared by exact text.
inline constexpr std::string_view kStateIdle = "idle";
inline constexpr std::string_view kStateChecking = "checking";
inline constexpr std::string_view kStateRunning = "running";
inline constexpr std::string_view kStateExited = "exited";
inline constexpr std::string_view kStateError = "error";

struct GameStatus {
    std::string state{kStateIdle};
    std::optional<std::string> instance;
    std::optional<std::int32_t> exit_code;
    std::optional<std::uint64_t> preparation_ms;  // launch start to just after process creation
    std::optional<std::uint64_t> started_at;      // wall clock at process start, ms since 1970 UTC
    std::optional<std::uint64_t> played_ms;       // process creation to the end of the wait
};

// A started game process as the watcher sees it: it can be waited for once and
// stopped. The launch wraps its platform process in one of these.
class GameProcess {
public:
    virtual ~GameProcess() = default;
    // Blocks until the process ends; its exit code (32-bit, as the system reports it).
    virtual Result<std::int32_t> wait_for_exit() = 0;
    // Stops the process; errors are ignored by every caller.
    virtual void terminate() = 0;
};

// The watcher's view of a child started through the platform layer. A child
// ended by a signal reads as exit code 128 plus the signal.
std::unique_ptr<GameProcess> watch_platform_process(platform::Process process);

// The slot that holds the started process until the watcher takes it.
using GameChild = std::shared_ptr<Guarded<std::unique_ptr<GameProcess>>>;
GameChild make_game_child(std::unique_ptr<GameProcess> process);

// Input of the watcher. It owns the launch's download-queue hold, so a watch
// discarded without having run frees the queue. The launch's natives folder
// is removed once the game has ended.
struct GameWatch {
    std::string instance;
    std::chrono::steady_clock::time_point watch_start;
    GameChild child;
    download_queue::QueueHold hold;
    std::filesystem::path natives_folder;  // empty: none
};

// A copy of the record, or "Stan gry niedostępny." when its lock is unusable.
Result<GameStatus> game_status_snapshot();
// The record as the page reads it, keys in their fixed order, null for none.
nlohmann::ordered_json game_status_json(const GameStatus& status);
// True while a game is being prepared or runs, and when the record cannot be read.
bool is_game_busy();

// Launch accepted: "checking" for `instance`, taken by at most one caller at a
// time; "Minecraft jest już uruchamiany lub działa." while another is busy.
Result<void> begin_launch(std::string_view instance);
// Process created: "running" with the preparation time since `launch_start`
// and the wall-clock start. Skipped when the lock is unusable.
void mark_game_running(std::string_view instance, std::chrono::steady_clock::time_point launch_start);
// Launch failed after it began: "error" with no instance and no exit code.
void mark_launch_failed();

// The body of the thread "nolt-game".
void wait_game_process(GameWatch watch);
// Starts "nolt-game" on `watch`; if the thread cannot start the watch is
// discarded (which frees the queue) and the reply is "Nie można monitorować
// procesu Minecraft.".
Result<void> start_game_watcher(GameWatch watch);

// Whole milliseconds of a monotonic span, saturating; a negative span is 0.
std::uint64_t whole_milliseconds(std::chrono::steady_clock::duration span);
// Wall-clock milliseconds since 1970-01-01 UTC, none before 1970.
std::optional<std::uint64_t> unix_milliseconds(std::chrono::system_clock::time_point now);

#ifdef NOLT_TEST_HOOKS
// Puts the record back to its start value (tests run many launches in one process).
void reset_game_state_for_tests();
Guarded<GameStatus>& game_state_for_tests();
// Makes the next starts of "nolt-game" fail as if no thread could be made.
void fail_watcher_start_for_tests(bool fail);
#endif

}  // namespace nolt::game_launch
