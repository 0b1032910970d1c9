/*
 * Finds a named Unix socket in the user's runtime folder or a sandbox's sub-folder, connects to it
 * and hands the descriptor to an object that owns it. open_local_pipe tries the candidate paths in
 * order, and connect_own_socket yields a descriptor only when the kernel reports a server with our
 * effective user id. Reads and writes both pass their result through transfer_result, which turns
 * the return value and errno into a PipeStep. A new pipe starts out blocking, so set_nonblocking
 * has to come before any transfer that must not wait.
 */
#include "platform/local_pipe.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace nolt::platform {
namespace {

namespace fs = std::filesystem;

// Where a sandboxed client's runtime folder shows inside the user's own.
constexpr std::array<const char*, 2> kSandboxSubfolders = {"app/com.discordapp.Discord", "snap.discord"};

// A connected stream socket at `path` whose server runs as this user, or -1.
// Connecting follows links in the path, and anyone may create a socket in a
// shared folder such as /tmp, so the server's credentials decide.
int connect_own_socket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // sun_path holds 108 bytes on Linux, so 107 characters is the longest path that still leaves
    // room for the terminating null copied below.
    if (text.size() >= sizeof(address.sun_path)) return -1;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (rc != 0 && errno == EINTR);
    // For a connected Unix socket the kernel supplies these credentials itself, so the server
    // cannot choose what is reported.
    ucred peer{};
    socklen_t peer_size = sizeof(peer);
    if (rc != 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0 || peer_size != sizeof(peer) ||
        peer.uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads errno, so nothing may run between the system call and this one. An interrupted call counts
// as would_block, because trying again later is the right answer to both.
PipeTransfer transfer_result(ssize_t n, bool reading) {
    if (n > 0) return {PipeStep::moved, static_cast<std::size_t>(n)};
    if (n == 0) return {PipeStep::nothing, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {PipeStep::would_block, 0};
    if (errno == EPIPE || errno == ECONNRESET || (reading && errno == ENOTCONN)) return {PipeStep::broken, 0};
    return {PipeStep::failed, 0};
}

const char* non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

}  // namespace

LocalPipe::LocalPipe(LocalPipe&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// The old descriptor is closed before the new one is taken over. Without the self-check, a
// self-assignment would close the descriptor and then keep its stale number.
LocalPipe& LocalPipe::operator=(LocalPipe&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

LocalPipe::~LocalPipe() {
    if (fd_ >= 0) close(fd_);
}

bool LocalPipe::set_nonblocking() {
    const int flags = fcntl(fd_, F_GETFL);
    return flags >= 0 && fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
}

PipeTransfer LocalPipe::read_some(std::span<char> into) {
    return transfer_result(recv(fd_, into.data(), into.size(), 0), true);
}

PipeTransfer LocalPipe::write_some(std::span<const char> from) {
    // MSG_NOSIGNAL: a peer that has gone away is an error, not a SIGPIPE.
    return transfer_result(send(fd_, from.data(), from.size(), MSG_NOSIGNAL), false);
}

void LocalPipe::wait_ready(bool for_write, std::chrono::milliseconds limit) {
    // The outcome of poll is not reported: the next transfer tells whether the pipe was ready,
    // closed or broken. The limit must not be negative, which poll takes as no time limit.
    pollfd entry{fd_, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
    poll(&entry, 1, static_cast<int>(limit.count()));
}

fs::path local_pipe_folder(const fs::path& folder) {
    if (!folder.empty()) return folder;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
        // A variable set to an empty string is skipped like an unset one: with XDG_RUNTIME_DIR
        // empty and TMPDIR=/var/tmp the result is /var/tmp.
        if (const char* value = non_empty_env(name)) return value;
    }
    return "/tmp";
}

std::optional<LocalPipe> open_local_pipe(std::string_view name, const fs::path& folder) {
    const fs::path base = local_pipe_folder(folder);
    // With base /run/user/1000 and name demo-0, the first try is /run/user/1000/demo-0 and the
    // last is /run/user/1000/snap.discord/demo-0.
    if (int fd = connect_own_socket(base / name); fd >= 0) return LocalPipe(fd);
    for (const char* sub : kSandboxSubfolders) {
        if (int fd = connect_own_socket(base / sub / name); fd >= 0) return LocalPipe(fd);
    }
    return std::nullopt;
}

}  // namespace nolt::platform
