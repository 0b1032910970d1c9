#include "download_queue/hold.hpp"

#include "download_queue/queue.hpp"

#include <algorithm>

namespace nolt::download_queue {

Result<void> hold_download_queue() {
    // Test and set under the queue's one lock: two takers at the same moment
    // cannot both win, and no job can slip in between.
    NOLT_TRY(auto queue, lock_download_queue());
    const bool busy = queue->hold || queue->worker_running ||
                      std::any_of(queue->jobs.begin(), queue->jobs.end(), [](const QueueJob& job) { return is_active(job.state); });
    if (busy) return fail(std::string(kQueueBusy));
    queue->hold = true;
    return {};
}

void release_download_queue() {
    auto queue = lock_download_queue();
    if (queue) (*queue)->hold = false;
}

Result<QueueHold> QueueHold::take() {
    NOLT_TRY_VOID(hold_download_queue());
    QueueHold hold;
    hold.held_ = true;
    return hold;
}

QueueHold& QueueHold::operator=(QueueHold&& other) noexcept {
    if (this != &other) {
        release();
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

void QueueHold::release() {
    if (!held_) return;
    held_ = false;
    release_download_queue();
}

}  // namespace nolt::download_queue
