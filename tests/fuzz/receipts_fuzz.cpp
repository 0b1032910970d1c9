// Fuzzes both receipt readers. A loader receipt that is accepted writes out to
// text that reads back to the same receipt. A Java receipt (installed.json in
// a Java folder) that is accepted passes the receipt checks, belongs to the
// folder's major, and its own written form is accepted again unchanged.
#include "fuzz_support.hpp"
#include "java_runtime/receipt.hpp"
#include "loader/receipt.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using nolt::fuzz::require;
namespace fs = std::filesystem;

namespace {

const fs::path& java_folder() {
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("nolt-receipt-fuzz-" + std::to_string(::getpid())) / "runtime" / "java-21";
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

void write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool same(const nolt::java_runtime::Receipt& a, const nolt::java_runtime::Receipt& b) {
    if (a.release != b.release || a.version != b.version || a.archive_sha256 != b.archive_sha256 ||
        a.folder != b.folder || a.files.size() != b.files.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        if (a.files[i].path != b.files[i].path || a.files[i].sha256 != b.files[i].sha256 || a.files[i].size != b.files[i].size) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto loader = nolt::loader::parse_loader_receipt(text)) {
        const std::string written = nolt::loader::write_loader_receipt(*loader);
        const auto again = nolt::loader::parse_loader_receipt(written);
        require(again && *again == *loader);
        require(nolt::loader::write_loader_receipt(*again) == written);
    }

    const fs::path file = java_folder() / nolt::java_runtime::kReceiptFileName;
    write(file, text);
    const auto java = nolt::java_runtime::read_java_receipt(java_folder(), nolt::platform::kLinuxX64);
    if (java && *java) {
        require(nolt::java_runtime::check_java_receipt(**java, nolt::platform::kLinuxX64).has_value());
        write(file, nolt::java_runtime::java_receipt_text(**java));
        const auto again = nolt::java_runtime::read_java_receipt(java_folder(), nolt::platform::kLinuxX64);
        require(again && *again && same(**again, **java));
    }
    return 0;
}
