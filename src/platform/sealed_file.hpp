// A file held in memory whose content, once sealed, can no longer change, grow
// or shrink: what is checked while it is written is exactly what is later
// read from it or started from it.
#pragma once
#include "core/result.hpp"
#include "platform/file_system.hpp"

#include <span>
#include <string_view>

namespace nolt::platform {

class SealedFile {
public:
    // An empty, writable file; `name` only labels it for the system.
    static Result<SealedFile> create(std::string_view name);

    Result<void> append(std::span<const char> bytes);
    // Forbids every later change and keeps only a read-only descriptor, so
    // no writer is left open when the file is started.
    Result<void> seal();

    const Fd& descriptor() const { return fd_; }

private:
    explicit SealedFile(Fd fd) : fd_(std::move(fd)) {}
    Fd fd_;
};

}  // namespace nolt::platform
