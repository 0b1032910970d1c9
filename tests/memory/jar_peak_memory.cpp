// How much memory the mod check takes for the largest hostile JARs: every heap
// allocation of this program goes through the counting allocator below, and each
// case compares the check's peak above its starting point with the cap it must
// respect. Sanitizer builds replace the allocator themselves, so this program is
// built only without them.
#include "fakeworld/adoptium_world.hpp"
#include "instance_store/mod_metadata.hpp"
#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<std::int64_t> live_bytes{0};
std::atomic<std::int64_t> peak_bytes{0};

void counted(void* pointer) {
    if (!pointer) return;
    const auto now = live_bytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(pointer))) +
                     static_cast<std::int64_t>(malloc_usable_size(pointer));
    auto peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

void released(void* pointer) {
    if (pointer) live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(pointer)));
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
    void* pointer = __libc_malloc(size);
    counted(pointer);
    return pointer;
}
void* calloc(size_t count, size_t size) {
    void* pointer = __libc_calloc(count, size);
    counted(pointer);
    return pointer;
}
void* realloc(void* pointer, size_t size) {
    const auto before = pointer ? static_cast<std::int64_t>(malloc_usable_size(pointer)) : 0;
    void* moved = __libc_realloc(pointer, size);
    if (moved || size == 0) live_bytes.fetch_sub(before);
    counted(moved);
    return moved;
}
void* memalign(size_t alignment, size_t size) {
    void* pointer = __libc_memalign(alignment, size);
    counted(pointer);
    return pointer;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* pointer = memalign(alignment, size);
    if (!pointer) return ENOMEM;
    *out = pointer;
    return 0;
}
void free(void* pointer) {
    released(pointer);
    __libc_free(pointer);
}
}

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;
using fakeworld::ArchiveEntry;
using fakeworld::make_zip;
using nlohmann::json;

constexpr std::int64_t kMiB = 1 << 20;

ArchiveEntry entry(std::string name, std::string data, std::optional<std::uint32_t> declared = {}, bool compress = true) {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.declared_size = declared;
    e.compress = compress;
    return e;
}

// The check's peak heap use above what was in use when it started.
std::int64_t peak_of_check(const fs::path& root, mod_inspect::ModMetadata& first) {
    const auto start = live_bytes.load();
    peak_bytes.store(start);
    auto report = inspect_mod_file(root, "alpha");
    const auto peak = peak_bytes.load() - start;
    EXPECT_TRUE(report) << report.error();
    if (report && !report->mods.empty()) first = report->mods.front();
    return peak;
}

TEST(ModCheckMemory, NothingPastACapIsHeldWhateverTheJarInflatesTo) {
    const std::string zeros(48 * kMiB, '\0');
    const json nesting = {{"id", "outer"}, {"jars", {{{"file", "META-INF/jars/inner.jar"}}}}};
    const struct {
        const char* what;
        std::string jar;
        std::int64_t allowed;
        bool unreadable;
        bool nested_incomplete;
    } cases[] = {
        // fabric.mod.json claims 100 bytes and inflates to 48 MiB: at most 128 KiB + 1 is read.
        {"metadata bomb", make_zip({entry("fabric.mod.json", zeros, 100)}), 2 * kMiB, true, false},
        // A nested JAR claims 1 MiB and inflates to 48 MiB: at most its 16 MiB cap is
        // held, in a buffer that grows by doubling (the old half lives while it moves).
        {"nested bomb", make_zip({entry("fabric.mod.json", nesting.dump()), entry("META-INF/jars/inner.jar", zeros, kMiB)}),
         16 * kMiB * 3 / 2 + 2 * kMiB, false, true},
        // A 48 MiB JAR of stored data is read in place, never into memory.
        {"stored giant", make_zip({entry("fabric.mod.json", json{{"id", "giant"}}.dump()), entry("filler.bin", zeros, {}, false)}),
         2 * kMiB, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempFolder tmp;
        const fs::path root = tmp / "minecraft";
        ASSERT_TRUE(store_instance(root, Profile{"alpha", "Survival", "1.21.1", "Fabric", 4}));
        testing::write_file(root / "instances" / "alpha" / "mods" / "mod.jar", c.jar);
        mod_inspect::ModMetadata record;
        const auto peak = peak_of_check(root, record);
        std::cout << c.what << ": JAR " << c.jar.size() / 1024 << " KiB, peak " << peak / 1024 << " KiB\n";
        EXPECT_LE(peak, c.allowed);
        EXPECT_EQ(record.unreadable, c.unreadable);
        EXPECT_EQ(record.nested_incomplete, c.nested_incomplete);
    }
}

}  // namespace
}  // namespace nolt::instance_store
