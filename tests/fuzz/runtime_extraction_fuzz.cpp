// Fuzzes the extraction of a runtime package, ZIP or gzip-compressed tar, on
// whole archives held in memory: every entry checked, then unpacked into a
// staging folder. Whatever the archive, nothing is written outside the
// extraction folder and no link is ever created; an accepted package leaves
// exactly the files its receipt lists, each with the listed size and SHA-256.
#include "core/digest.hpp"
#include "fuzz_support.hpp"
#include "java_runtime/runtime_extract.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using nolt::fuzz::require;
using namespace nolt::java_runtime;
namespace fs = std::filesystem;

namespace {

const fs::path& base_folder() {
    static const fs::path base = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                 ("nolt-extraction-fuzz-" + std::to_string(::getpid()));
    return base;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool tar = (data[0] & 1) != 0;
    const int fd = ::memfd_create("package", 0);
    require(fd >= 0);
    nolt::platform::Fd file(fd);
    require(::write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1));
    require(::lseek(fd, 0, SEEK_SET) == 0);
    const auto& target = tar ? nolt::platform::kLinuxX64 : nolt::platform::kWindowsX64;
    auto archive = open_runtime_archive(std::move(file), target.package_kind);
    if (!archive) return 0;

    const fs::path java_dir = base_folder() / "java-21";
    const fs::path staging = java_dir / "installing-jdk-21.0.3+9-1-1";
    const fs::path extraction = staging / "java";
    std::error_code ec;
    fs::remove_all(base_folder(), ec);
    fs::create_directories(extraction);
    const TemurinPackage package{"jdk-21.0.3+9", "21.0.3+9-LTS", "package", "https://github.com/package",
                                 std::string(64, 'a'), size};
    const RuntimePlacement placement{java_dir, extraction, "jdk-21.0.3+9-1-1", 21, package, target};
    const auto receipt = unpack_runtime(**archive, placement);

    // Nothing but folders and regular files, all inside the extraction folder.
    std::set<std::string> written;
    for (fs::recursive_directory_iterator it(base_folder()), end; it != end; ++it) {
        const fs::file_status st = fs::symlink_status(it->path());
        require(fs::is_directory(st) || fs::is_regular_file(st));
        const fs::path relative = it->path().lexically_relative(extraction);
        const bool inside = !relative.empty() && *relative.begin() != "..";
        require(inside || it->path() == java_dir || it->path() == staging || it->path() == extraction);
        if (fs::is_regular_file(st)) written.insert(relative.generic_string());
    }
    if (receipt) {
        std::set<std::string> listed;
        for (const InstalledFile& f : receipt->files) {
            listed.insert(f.path);
            const std::string bytes = read_all(extraction / f.path);
            require(bytes.size() == f.size && nolt::sha256_hex(bytes) == f.sha256);
        }
        require(listed == written);
    }
    return 0;
}
