// Fuzzes the archive side of the modpack plan: the entry scan, the
// modrinth.index.json reader and its file rules, and the two override
// passes. Half the inputs are taken as archive bytes as they are; the other
// half build an archive with libzip from a fuzzed index and fuzzed entries
// drawn from names that hit the rules (case pairs, both override prefixes,
// allowed and refused folders). Whatever plans must hold to the plan's
// invariants, and every override must carry the bytes of the entry that won.
#include "core/archive_check.hpp"
#include "core/text.hpp"
#include "core/zip_reader.hpp"
#include "pack_install/pack_plan.hpp"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <set>
#include <string>
#include <vector>
#include <zip.h>

namespace {

using nolt::pack_install::PackPlan;
using Json = nlohmann::json;

// Aborts in every build, where assert would vanish under NDEBUG; libFuzzer reports the abort as a
// crash and saves the input.
void require(bool condition) {
    if (!condition) std::abort();
}

// Index files and archive entries both draw from this list, so a download and an override can
// claim the same path. The bare "config" is also the folder of other names here, so one name can
// be wanted as file and folder at once.
const char* const kPaths[] = {"mods/a.jar", "mods/A.jar", "mods/b.jar", "mods/sub/c.jar", "config/x.txt",
                              "config/X.txt", "config/y.json5", "options.txt", "kubejs/s.js", "resourcepacks/r.zip",
                              "shaderpacks/s.zip", "defaultconfigs/d.toml", "config/..", "config/a:b.txt",
                              "saves/w/level.dat", "config"};
// "Overrides/" differs from the first only in case, and winning_bytes matches prefixes by exact
// case, so entries under it never count as a source there. The empty prefix puts an entry at the
// archive root.
const char* const kPrefixes[] = {"overrides/", "client-overrides/", "Overrides/", "", "other/"};
// The first URL is the plain form; each later one changes one thing: the port, a query, the host,
// an escaped slash in the file name.
const char* const kUrls[] = {"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a.jar",
                             "https://cdn.modrinth.com:8443/data/AANobbMI/versions/IZskON6d/a.jar",
                             "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a.jar?x=1",
                             "https://example.com/data/AANobbMI/versions/IZskON6d/a.jar",
                             "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a%2F.jar"};
const char* const kEnvs[] = {"required", "optional", "unsupported", "sometimes"};

template <std::size_t N>
const char* pick(FuzzedDataProvider& in, const char* const (&list)[N]) {
    return list[in.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

Json fuzzed_index(FuzzedDataProvider& in) {
    Json files = Json::array();
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        // Sizes run from 0 to 110 MiB, so zero, which check rules out in a plan, can come up. The
        // sha1 is 40 or 39 characters long. In the sha512, 'B' is a hex digit in upper case, while
        // 'g' is no hex digit at all.
        Json file = {{"path", pick(in, kPaths)},
                     {"fileSize", in.ConsumeIntegralInRange<std::uint64_t>(0, 110ull << 20)},
                     {"downloads", {pick(in, kUrls)}},
                     {"hashes", {{"sha1", std::string(in.ConsumeBool() ? 40 : 39, 'a')},
                                 {"sha512", std::string(128, in.ConsumeBool() ? 'B' : 'g')}}}};
        if (in.ConsumeBool()) file["env"] = {{"client", pick(in, kEnvs)}};
        // Goes in front of the first URL, so a list such as example.com followed by the CDN can
        // arise and the order of the choices matters.
        if (in.ConsumeBool()) file["downloads"].insert(file["downloads"].begin(), pick(in, kUrls));
        files.push_back(std::move(file));
    }
    // The name has to be valid UTF-8 by now, because dump() in build_archive throws on anything
    // else.
    Json index = {{"formatVersion", 1},
                  {"game", "minecraft"},
                  {"name", nolt::lossy_utf8(in.ConsumeRandomLengthString(60))},
                  {"files", files},
                  {"dependencies", {{"minecraft", in.ConsumeBool() ? "1.21.1" : "1.19"},
                                    {"fabric-loader", in.ConsumeBool() ? "0.16.14" : "0.16"}}}};
    // Written out as 1.0, a floating-point number: equal in value to 1 but of another JSON type.
    // About one index in ten gets it.
    if (in.ConsumeIntegralInRange(0, 9) == 0) index["formatVersion"] = 1.0;
    if (in.ConsumeIntegralInRange(0, 9) == 0) index["dependencies"]["forge"] = "1";
    return index;
}

// Writes the ZIP into a libzip memory source and copies the result out. A failure to open, close
// or read back gives an empty string, which is then planned like any other input.
std::string build_archive(FuzzedDataProvider& in) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        // The archive takes over the source only when the open succeeds, so on failure it is still
        // ours to free.
        if (memory) zip_source_free(memory);
        return {};
    }
    // Closing or discarding the archive drops its reference to the source. This extra one keeps
    // the written bytes readable afterwards and is released by the last zip_source_free.
    zip_source_keep(memory);
    std::vector<std::string> keep;  // the data must live until the archive is written
    // libzip holds pointers into these strings. At most 9 are added, the index and 8 entries, so
    // the vector never reallocates; a move would change the address of a short string's
    // characters.
    keep.reserve(16);
    const auto add = [&](const std::string& name, std::string data, std::uint32_t mode) {
        keep.push_back(std::move(data));
        zip_source_t* source = zip_source_buffer(archive, keep.back().data(), keep.back().size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // Without the overwrite flag a name already in the archive is refused, so the first entry
        // of an exact name stays. The source passes to the archive only on success and must be
        // freed here otherwise.
        if (index < 0) {
            zip_source_free(source);
            return;
        }
        // Unix keeps the file mode in the upper 16 bits of the external attributes, hence the
        // shift.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    };
    if (in.ConsumeIntegralInRange(0, 15) != 0) add("modrinth.index.json", fuzzed_index(in).dump(), 0100644);
    const int entries = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < entries; ++i) {
        const std::string name = std::string(pick(in, kPrefixes)) + pick(in, kPaths);
        // 0120777 is the mode of a symbolic link, given to about one entry in eight; 0100644 is a
        // regular file.
        const std::uint32_t mode = in.ConsumeIntegralInRange(0, 7) == 0 ? 0120777 : 0100644;
        add(name, in.ConsumeRandomLengthString(64), mode);
    }
    std::string bytes;
    if (zip_close(archive) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(memory, &st) == 0 && zip_source_open(memory) == 0) {
            bytes.resize(st.size);
            // A failed read returns -1, which the clamp turns into 0 before the cast could make it
            // a huge size. A short read trims the string to what arrived.
            bytes.resize(static_cast<std::size_t>(std::max<zip_int64_t>(0, zip_source_read(memory, bytes.data(), st.size))));
            zip_source_close(memory);
        }
    } else {
        // A failed close leaves the archive open, so it has to be discarded.
        zip_discard(archive);
    }
    zip_source_free(memory);
    return bytes;
}

// The entry an override came from: the "client-overrides/" one when there
// is one, else the "overrides/" one; compared case-insensitively as the plan
// keys them.
std::string winning_bytes(std::string_view archive_bytes, const std::string& path) {
    auto archive = nolt::ZipReader::open(archive_bytes);
    require(archive.has_value());
    std::string found;
    bool have = false;
    // The order decides the winner, since each match replaces the last. With
    // overrides/config/x.txt and client-overrides/config/X.txt, both match config/x.txt and the
    // second pass leaves the client bytes in found. Within one prefix the later entry wins.
    for (const char* prefix : {"overrides/", "client-overrides/"}) {
        for (std::uint64_t i = 0; i < archive->entry_count(); ++i) {
            const auto entry = archive->entry(i);
            require(entry.has_value());
            if (entry->is_directory || !entry->name.starts_with(prefix)) continue;
            if (nolt::unicode_lower(entry->name.substr(std::string_view(prefix).size())) != nolt::unicode_lower(path))
                continue;
            auto bytes = archive->read_capped(i, entry->size);
            require(bytes.has_value());
            found = *bytes;
            have = true;
        }
    }
    // An override in the plan without a matching entry in the archive is a failure too.
    require(have);
    return found;
}

void check(const PackPlan& plan, std::string_view archive) {
    require(plan.required == plan.download_files.size());
    require(plan.overrides == plan.override_files.size());
    require(plan.files.size() == plan.required + plan.overrides);
    require(std::is_sorted(plan.files.begin(), plan.files.end()));
    require(nolt::pack_install::as_pack_loader_version(plan.fabric_version).has_value());
    // Shared by both loops, so a download mods/a.jar and an override mods/A.jar collide here just
    // as two downloads would.
    std::set<std::string> lower;
    std::uint64_t downloads = 0;
    for (const auto& file : plan.download_files) {
        require(nolt::pack_install::check_pack_relative_path(file.path));
        require(lower.insert(nolt::unicode_lower(file.path)).second);
        require(file.size >= 1 && file.size <= nolt::pack_install::kMaxPackFileBytes);
        // The picker must accept the chosen URL again when it is offered alone.
        require(nolt::pack_install::pick_cdn_download_url(Json::array({file.url})) == file.url);
        require(file.sha1.size() == 40 && file.sha512.size() == 128);
        // Only lower case passes, so a digest given as 'B' characters may appear in a plan only as
        // 'b'.
        for (char c : file.sha1 + file.sha512) require((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        downloads += file.size;
    }
    require(downloads == plan.download_bytes && downloads <= nolt::pack_install::kMaxPackDownloadBytes);
    std::uint64_t overrides = 0;
    std::string previous;
    for (const auto& file : plan.override_files) {
        require(nolt::pack_install::check_pack_relative_path(file.path));
        const std::string key = nolt::unicode_lower(file.path);
        require(lower.insert(key).second);
        // Strictly rising lower-case keys; the empty start value lets the first one through.
        require(previous.empty() || previous < key);
        previous = key;
        require(file.bytes == winning_bytes(archive, file.path));
        overrides += file.bytes.size();
    }
    require(overrides == plan.override_bytes && overrides <= nolt::pack_install::kMaxPackOverrideBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string archive = in.ConsumeBool() ? in.ConsumeRemainingBytesAsString() : build_archive(in);
    const auto plan = nolt::pack_install::plan_pack_archive(archive);
    // A refusal is a normal outcome, but it must carry a message.
    if (plan) check(*plan, archive);
    else require(!plan.error().empty());
    return 0;
}
