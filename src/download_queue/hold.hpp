// The download-queue hold: an exclusive operation (launch, preflight, mod and
// pack installs, backups, the update) takes it before it touches files the
// queue may write. It succeeds only while the queue is idle, and while it is
// held the queue takes no new work (submit and retry refuse on `hold`).
#pragma once
#include "core/result.hpp"

#include <string_view>

namespace nolt::download_queue {

inline constexpr std::string_view kQueueBusy = "Poczekaj na zakończenie kolejki pobierania.";

// Sets the record's `hold` when no hold is set, the worker is not running and
// every job is finished; otherwise "Poczekaj na zakończenie kolejki
// pobierania.", or "Nie można odczytać kolejki." when the lock is unusable.
Result<void> hold_download_queue();

// Clears `hold`. With an unusable lock it does nothing (the queue refuses
// everything then anyway).
void release_download_queue();

// A taken hold, released when its owner lets go of it on any path: at the end
// of a body, when a body is dropped without running, or when it throws. Move
// it to hand it on (the game watcher takes the launch's hold).
class QueueHold {
public:
    static Result<QueueHold> take();

    QueueHold(QueueHold&& other) noexcept : held_(other.held_) { other.held_ = false; }
    QueueHold& operator=(QueueHold&& other) noexcept;
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;
    ~QueueHold() { release(); }

    // Releases now; later calls do nothing.
    void release();
    bool held() const { return held_; }

private:
    QueueHold() = default;
    bool held_ = false;
};

}  // namespace nolt::download_queue
