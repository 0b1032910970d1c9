// The two process-wide flags of the game-files area. `running` is taken by
// test-and-set by whoever starts an install or a local game-file check and
// cleared (release) by that work as its last step; `cancel` is cleared when a
// run or check starts, set by the queue's job runner to stop it, and polled
// between steps and 64 KiB chunks.
#pragma once
#include <atomic>

namespace nolt::downloader {

std::atomic<bool>& vanilla_running_flag();
std::atomic<bool>& vanilla_cancel_flag();

}  // namespace nolt::downloader
