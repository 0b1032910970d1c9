// Client ends of local IPC pipes. On this system a pipe is a Unix stream
// socket named after the pipe in the user's runtime folder; a server whose
// owner is another user is never talked to.
#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace nolt::platform {

// How one non-blocking transfer went.
enum class PipeStep {
    moved,        // `bytes` bytes were moved
    nothing,      // no bytes moved and no error (a read at the end of the stream)
    would_block,  // the pipe is not ready now
    broken,       // the other end has gone away
    failed,       // any other error
};

struct PipeTransfer {
    PipeStep step = PipeStep::failed;
    std::size_t bytes = 0;
};

// A byte stream the IPC frames travel on.
class PipeChannel {
public:
    virtual ~PipeChannel() = default;
    virtual PipeTransfer read_some(std::span<char> into) = 0;
    virtual PipeTransfer write_some(std::span<const char> from) = 0;
    // Waits at most `limit` for the channel to become readable (or writable);
    // returns early when it does.
    virtual void wait_ready(bool for_write, std::chrono::milliseconds limit) = 0;
};

// An open client end; closed when destroyed.
class LocalPipe final : public PipeChannel {
public:
    LocalPipe(LocalPipe&& other) noexcept;
    LocalPipe& operator=(LocalPipe&& other) noexcept;
    LocalPipe(const LocalPipe&) = delete;
    LocalPipe& operator=(const LocalPipe&) = delete;
    ~LocalPipe() override;

    // Switches the pipe to non-blocking transfers; false when the system refuses.
    bool set_nonblocking();
    PipeTransfer read_some(std::span<char> into) override;
    PipeTransfer write_some(std::span<const char> from) override;
    void wait_ready(bool for_write, std::chrono::milliseconds limit) override;

private:
    friend std::optional<LocalPipe> open_local_pipe(std::string_view, const std::filesystem::path&);
    explicit LocalPipe(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The folder the local pipes live in: `folder` when not empty, else the
// first set of $XDG_RUNTIME_DIR, $TMPDIR, $TMP, $TEMP, else /tmp.
std::filesystem::path local_pipe_folder(const std::filesystem::path& folder);

// Opens the existing pipe `name` for reading and writing: first in the pipe
// folder, then in its sub-folders of a sandboxed (Flatpak or Snap) client.
// None when no server of this user answers there.
std::optional<LocalPipe> open_local_pipe(std::string_view name, const std::filesystem::path& folder);

}  // namespace nolt::platform
