#include "platform/sealed_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace nolt::platform {
namespace {

std::string system_text(int error) { return std::strerror(error); }

}  // namespace

Result<SealedFile> SealedFile::create(std::string_view name) {
    const int fd = ::memfd_create(std::string(name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return fail(system_text(errno));
    return SealedFile(Fd(fd));
}

Result<void> SealedFile::append(std::span<const char> bytes) {
    auto written = write_all(fd_, bytes);
    if (!written) return fail(written.error().text());
    return {};
}

Result<void> SealedFile::seal() {
    if (::fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        return fail(system_text(errno));
    }
    // A descriptor open for writing would make the kernel refuse to start the
    // file; a fresh read-only one of the same file replaces it.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    const int read_only = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (read_only < 0) return fail(system_text(errno));
    fd_ = Fd(read_only);
    return {};
}

}  // namespace nolt::platform
