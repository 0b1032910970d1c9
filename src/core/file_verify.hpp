// Whether a file already on disk is exactly the planned file.
#pragma once
#include "core/download_task.hpp"
#include "core/result.hpp"
#include "platform/file_system.hpp"

#include <atomic>
#include <filesystem>

namespace nolt {

inline constexpr const char* kDownloadCancelledMessage = "Pobieranie anulowane.";

// True when `path` is a plain file of exactly `task.size` bytes whose SHA-1 in
// lower-case hex equals `task.sha1`; false when it is absent or differs. A
// special entry, a read failure or `cancel` seen set ("Pobieranie anulowane.")
// are errors. Streams in 64 KiB chunks and checks `cancel` between them.
Result<bool> verify_existing_file(const std::filesystem::path& path, const DownloadTask& task,
                                  const std::atomic<bool>& cancel);
// The same for the entry `name` of the open folder `dir`.
Result<bool> verify_existing_file(const platform::Fd& dir, const std::filesystem::path& name, const DownloadTask& task,
                                  const std::atomic<bool>& cancel);

}  // namespace nolt
