/*
 * Builds archive entries that break one rule each and pairs them with the refusal expected for
 * that rule. The small helpers shape a single entry, and the case functions group entries under a
 * label. Sizes are only declared, so the cases stay small in memory.
 */
#include "fakeworld/hostile_archives.hpp"

namespace nolt::fakeworld {
namespace {

constexpr const char* kBadPath = "Archiwum zawiera niedozwoloną ścieżkę.";
constexpr const char* kBadType = "Archiwum zawiera niedozwolony typ wpisu.";
constexpr const char* kCollision = "Archiwum zawiera powtarzające się lub kolidujące ścieżki.";
constexpr const char* kEntryTooLarge = "Wpis archiwum przekracza limit rozmiaru.";
constexpr const char* kTotalTooLarge = "Archiwum przekracza limit rozpakowanego rozmiaru.";

// The one-byte default is enough for cases where only the name or the mode matters.
ArchiveEntry file(std::string name, std::string data = "x") {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

// `mode` carries the Unix file type above the permission bits: 0120777 is a symbolic link with
// permissions 0777.
ArchiveEntry with_mode(std::string name, std::uint32_t mode) {
    ArchiveEntry e = file(std::move(name));
    e.unix_mode = mode;
    return e;
}

// The entry holds five real bytes whatever `size` claims.
ArchiveEntry declared(std::string name, std::uint32_t size) {
    ArchiveEntry e = file(std::move(name), "small");
    e.declared_size = size;
    return e;
}

}  // namespace

std::vector<HostileCase> hostile_archive_cases() {
    // The twin differs from the first entry in `name` and repeats it only in `stored_name`; both
    // names are eight characters long.
    ArchiveEntry twin = file("twin.txx", "second");
    twin.stored_name = "twin.txt";
    std::vector<ArchiveEntry> over_total;
    // Each 95 MiB claim stays under the strictest per-entry cap of 128 MiB, so only the sum can be
    // refused: three entries already claim 285 MiB, past 256 MiB.
    for (int i = 0; i < 6; ++i) over_total.push_back(declared("big" + std::to_string(i) + ".bin", 95u << 20));
    // The size cases fix which text wins: 200 MiB breaks the 128 MiB entry cap but not the 256 MiB
    // total, while 0xFFFFFFF0 breaks both and expects the total's text.
    return {
        {"a parent step", {file("../evil.txt")}, kBadPath},
        {"a parent step inside", {file("overrides/../../evil.txt")}, kBadPath},
        {"an absolute path", {file("/etc/evil.txt")}, kBadPath},
        {"a drive letter", {file("C:/evil.txt")}, kBadPath},
        {"backslash separators", {file("a\\..\\evil.txt")}, kBadPath},
        {"an empty segment", {file("a//evil.txt")}, kBadPath},
        {"a device name", {file("overrides/config/NUL.txt")}, kBadPath},
        {"a path over 512 bytes", {file(std::string(300, 'a') + "/" + std::string(300, 'b'))}, kBadPath},
        {"a symbolic link", {with_mode("link.txt", 0120777)}, kBadType},
        {"a character device", {with_mode("tty.txt", 0020666)}, kBadType},
        {"a block device", {with_mode("disk.txt", 0060660)}, kBadType},
        {"a named pipe", {with_mode("fifo.txt", 0010644)}, kBadType},
        {"a socket", {with_mode("sock.txt", 0140755)}, kBadType},
        {"names differing only in case", {file("Assets/a.txt"), file("assets/A.txt")}, kCollision},
        {"a file and a folder of one name", {file("same"), file("same/inner.txt")}, kCollision},
        {"one name twice", {file("twin.txt", "first"), twin}, kCollision},
        {"an entry declared past every per-entry cap", {declared("huge.bin", 200u << 20)}, kEntryTooLarge},
        {"entries declared past every total cap", over_total, kTotalTooLarge},
        {"an entry declared at 4 GiB", {declared("bomb.bin", 0xFFFFFFF0u)}, kTotalTooLarge},
    };
}

// The claims add up to 34,359,738,240 bytes, so a sum kept in 32 bits would wrap.
HostileCase largest_hostile_case() {
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back(declared("bomb" + std::to_string(i) + ".bin", 0xFFFFFFF0u));
    return {"eight entries declared at 4 GiB", entries, kTotalTooLarge};
}

}  // namespace nolt::fakeworld
