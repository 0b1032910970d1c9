/*
 * Builds Java runtime packages in memory and answers for the API host, the GitHub host and the
 * asset host that lead a client to them. `publish` turns a release into archive entries, `serve`
 * packs them, works out digest and size and fills the shared `served_` state, and the routed
 * handlers read that state under its mutex. A client goes from the API answer to the package link,
 * is redirected, and gets the bytes from the asset path. The packed shell script is steered
 * through small files in `control_dir_`, so a test can change its behaviour without packing again.
 * Releases can be changed before `serve`; until it runs there are no routes, archives or answers.
 */
#include "fakeworld/adoptium_world.hpp"

#include <csignal>
#include <signal.h>

#include "core/digest.hpp"
#include "support/real_fixtures.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <httplib.h>
#include <stdexcept>
#include <zip.h>

namespace nolt::fakeworld {
namespace {

// The fake runtime's java executable. CONTROL, PIDS, VERSION and BUILD are filled in
// per archive; the control file holds one mode word.
constexpr const char* kFakeJavaScript = R"SH(#!/bin/sh
# Stand-in for a Temurin java executable in tests: answers -version like a runtime.
control='@CONTROL@'
pids='@PIDS@'
mode=normal
if [ -f "$control" ]; then read -r mode < "$control" || true; fi
first='openjdk version "@VERSION@" 2024-04-16 LTS'
rest='OpenJDK Runtime Environment Temurin-@BUILD@ (build @BUILD@)
OpenJDK 64-Bit Server VM Temurin-@BUILD@ (build @BUILD@, mixed mode, sharing)'
if [ "$1" != "-version" ]; then
  # Started as the game: record the command line and the environment in the
  # working folder, check the classpath and the natives folder, then behave
  # as the game control file says ("exit N", "signal NAME", "wait N": exit N
  # once the release file exists, "hang").
  set -f
  out="$PWD"
  printf '%s\0' "$@" > "$out/nolt-game-argv"
  env -0 > "$out/nolt-game-env"
  classpath=''
  natives=''
  previous=''
  for arg in "$@"; do
    [ "$previous" = "-cp" ] && classpath="$arg"
    case "$arg" in -Djava.library.path=*) natives="${arg#-Djava.library.path=}" ;; esac
    previous="$arg"
  done
  check='classpath ok'
  saved_ifs="$IFS"
  IFS=':'
  for entry in $classpath; do
    if [ ! -f "$entry" ]; then check="classpath missing $entry"; break; fi
  done
  IFS="$saved_ifs"
  state='natives absent'
  if [ -n "$natives" ] && [ -d "$natives" ]; then
    if [ -z "$(ls -A "$natives")" ]; then state='natives empty'; else state='natives not-empty'; fi
  fi
  echo $$ >> '@GAMEPIDS@'
  printf '%s\n%s\n' "$check" "$state" > "$out/nolt-game-checks.part"
  mv "$out/nolt-game-checks.part" "$out/nolt-game-checks"
  behaviour=exit
  value=0
  if [ -f '@GAMECONTROL@' ]; then read -r behaviour value < '@GAMECONTROL@' || true; fi
  case "$behaviour" in
    signal) kill -s "$value" $$; exit 99 ;;
    wait)
      while [ ! -e '@GAMERELEASE@' ]; do sleep 0.02; done
      exit "$value" ;;
    hang) exec sleep 600 ;;
    *) exit "$value" ;;
  esac
fi
case "$mode" in
  stdout-only) printf '%s\n%s\n' "$first" "$rest"; exit 0 ;;
  exit-1) printf '%s\n%s\n' "$first" "$rest" >&2; exit 1 ;;
  no-marker) echo 'Error: could not open java.dll' >&2; exit 0 ;;
  wrong-major) echo 'openjdk version "11.0.2" 2019-01-15' >&2; exit 0 ;;
  hang) echo $$ >> "$pids"; exec sleep 600 ;;
  flood)
    printf '%s\n' "$first" >&2
    head -c 3000000 /dev/zero | tr '\000' 'o'
    head -c 1000000 /dev/zero | tr '\000' 'e' >&2
    exit 0 ;;
  long-output)
    printf '%s\n' "$first" >&2
    i=0
    while [ $i -lt 50 ]; do
      printf '%099d\n' $i >&2
      i=$((i + 1))
    done
    exit 0 ;;
  linger)
    sleep 600 &
    echo $! >> "$pids"
    printf '%s\n%s\n' "$first" "$rest" >&2
    exit 0 ;;
  check-env)
    for name in JAVA_TOOL_OPTIONS _JAVA_OPTIONS JDK_JAVA_OPTIONS CLASSPATH JAVA_HOME; do
      if eval "[ -n \"\${$name+set}\" ]"; then echo "leaked $name" >&2; exit 1; fi
    done
    printf '%s\n%s\n' "$first" "$rest" >&2
    exit 0 ;;
  *) printf '%s\n%s\n' "$first" "$rest" >&2; exit 0 ;;
esac
)SH";

// The words must match the `case` labels on `$mode` in the script above. A word without a label,
// as "normal" is, falls to the script's last branch and gives the plain version answer.
const char* mode_word(FakeJavaMode mode) {
    switch (mode) {
        case FakeJavaMode::normal: return "normal";
        case FakeJavaMode::stdout_only: return "stdout-only";
        case FakeJavaMode::exit_code_1: return "exit-1";
        case FakeJavaMode::no_marker: return "no-marker";
        case FakeJavaMode::wrong_major: return "wrong-major";
        case FakeJavaMode::hang: return "hang";
        case FakeJavaMode::flood: return "flood";
        case FakeJavaMode::long_output: return "long-output";
        case FakeJavaMode::linger: return "linger";
        case FakeJavaMode::check_env: return "check-env";
    }
    // Reached when the value is none of the enumerators, which a cast can produce.
    return "normal";
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty text is found at every position and the loop would not
// end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Pseudo-random bytes that depend on `size` and `seed` alone, so a package built twice has the
// same content and the same digest.
std::string filler(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    // Unsigned arithmetic wraps around by definition, so overflow here and in the loop is harmless
    // and repeatable.
    unsigned x = seed * 2654435761u + 1;
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few
        // steps.
        c = static_cast<char>(x >> 16);
    }
    return out;
}

// Writes the value low byte first, as ZIP stores its numbers: 0x01020304 becomes 04 03 02 01. The
// caller makes sure that four bytes exist at `at`.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Reads two bytes, low byte first. They pass through unsigned char because a plain char may be
// signed, and a byte such as 0x80 would then set the upper bits of the result.
std::uint16_t get_u16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Rewrites the uncompressed size of `name` in its local header and its
// central-directory record.
void patch_declared_size(std::string& bytes, const std::string& name, std::uint32_t size) {
    // Tries every offset, since headers lie between stretches of entry data. Stopping 46 bytes
    // before the end, the fixed length of a central-directory record, keeps the fields read below
    // inside the buffer.
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        // A local header holds the uncompressed size at offset 22, the name length at 26 and the
        // name from 30.
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && at + 30 <= bytes.size()) {
            const std::uint16_t n = get_u16(bytes, at + 26);
            // The length must match too, so that a patch for "a" leaves "a.txt" alone.
            if (bytes.compare(at + 30, n, name) == 0 && n == name.size()) put_u32(bytes, at + 22, size);
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0) {
            // The central-directory record keeps the same facts elsewhere: size at 24, name length
            // at 28, name from 46. Both places are changed so that the two agree whichever one a
            // reader believes.
            const std::uint16_t n = get_u16(bytes, at + 28);
            if (bytes.compare(at + 46, n, name) == 0 && n == name.size()) put_u32(bytes, at + 24, size);
        }
    }
}

// Writes `stored` over the name `name` (as long) in every header.
void patch_name(std::string& bytes, const std::string& name, const std::string& stored) {
    // The bytes are overwritten in place, and neither the length fields nor the offsets of later
    // records are adjusted, so another length would break the archive.
    if (stored.size() != name.size()) throw std::runtime_error("zip: a stored name must be as long as the name");
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        // Zero stands for "no matching header here"; a real name starts at least 30 bytes into the
        // archive.
        std::size_t name_at = 0;
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && get_u16(bytes, at + 26) == name.size()) name_at = at + 30;
        if (bytes.compare(at, 4, "PK\x01\x02") == 0 && get_u16(bytes, at + 28) == name.size()) name_at = at + 46;
        if (name_at != 0 && bytes.compare(name_at, name.size(), name) == 0) bytes.replace(name_at, name.size(), stored);
    }
}

std::string zip_text(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

struct Version {
    std::string display;  // what java -version prints
    std::string build;    // Temurin build text
};

// `display` is the short version and `build` the full one: for Java 21 they are "21.0.3" and
// "21.0.3+9-LTS", which the script prints in its first line and in the two lines after it.
Version runtime_version(const TemurinRelease& r) {
    std::string build = r.openjdk_version;
    return {r.java_version, build};
}

}  // namespace

// Every entry carries this modification time, so a package is the same bytes
// whenever it is built and the digest announced for it stays true.
constexpr std::int64_t kEntryTime = 1713460000;

// Lets libzip write a well-formed archive into memory, reads the bytes back, then edits the
// headers for entries that ask for a false size or another stored name. Throws std::runtime_error
// when adding an entry or writing the archive fails.
std::string make_zip(const std::vector<ArchiveEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory) throw std::runtime_error("zip: cannot make a memory source");
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        zip_source_free(memory);
        throw std::runtime_error("zip: cannot open the memory archive");
    }
    // `zip_close` drops the archive's reference to the source. This second reference keeps the
    // written bytes alive until they have been read below.
    zip_source_keep(memory);
    for (const auto& e : entries) {
        zip_int64_t index = -1;
        const zip_flags_t encoding = e.raw_name ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8;
        // The trailing slash alone decides here, not the type bits of `unix_mode`. A folder's
        // `data` is ignored.
        if (e.name.ends_with('/')) {
            index = zip_dir_add(archive, e.name.c_str(), encoding);
        } else {
            // The last argument 0 tells libzip not to free the buffer. It does not copy it either,
            // so `entries` must stay unchanged until `zip_close`, which is when the data is read.
            zip_source_t* data = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
            // With the overwrite flag a second file of the same name replaces the first instead of
            // failing. A real duplicate therefore needs a different `name` and a `stored_name`
            // equal to the first one.
            index = zip_file_add(archive, e.name.c_str(), data, encoding | ZIP_FL_OVERWRITE);
            // The archive owns the source only after a successful add.
            if (index < 0) zip_source_free(data);
        }
        if (index < 0) throw std::runtime_error("zip: cannot add " + e.name + ": " + zip_text(archive));
        const auto i = static_cast<zip_uint64_t>(index);
        // DOS attributes win when an entry has both them and a Unix mode.
        if (e.dos_attributes) {
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_DOS, *e.dos_attributes);
        } else {
            // The Unix mode belongs in the upper 16 bits: 0100755 is 0x81ED and becomes
            // 0x81ED0000.
            const std::uint32_t attributes = e.unix_mode ? (*e.unix_mode << 16) : 0;
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, attributes);
        }
        zip_file_set_mtime(archive, i, static_cast<time_t>(kEntryTime), 0);
        if (!e.compress) zip_set_file_compression(archive, i, ZIP_CM_STORE, 0);
    }
    // The archive is really written here, so errors in an entry's data can also surface at this
    // point. After a failure the archive is still open, which is why its error text can be read.
    if (zip_close(archive) != 0) throw std::runtime_error("zip: cannot write: " + zip_text(archive));

    std::string bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size is known only after the close, and the source must be opened again for reading.
    zip_source_stat(memory, &st);
    if (zip_source_open(memory) != 0) throw std::runtime_error("zip: cannot reopen the memory archive");
    bytes.resize(st.size);
    zip_source_read(memory, bytes.data(), st.size);
    zip_source_close(memory);
    zip_source_free(memory);

    // Sizes are patched before names, because both searches look for `name`. For an entry "b.txt"
    // stored as "a.txt", patching the name first would leave no "b.txt" to find.
    for (const auto& e : entries) {
        if (e.declared_size) patch_declared_size(bytes, e.name, *e.declared_size);
    }
    for (const auto& e : entries) {
        if (e.stored_name) patch_name(bytes, e.name, *e.stored_name);
    }
    return bytes;
}

namespace {

// Deleter for the libarchive writer, so that it is freed also when a failed step throws.
struct WriterCloser {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

// Write callback of libarchive; `out` is the string given to `archive_write_open`. Returning the
// full size reports that the whole block was taken.
la_ssize_t append_to_string(archive*, void* out, const void* bytes, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return static_cast<la_ssize_t>(size);
}

// libarchive's codes fall below zero as they get worse. Success and warnings pass; what is worse
// than a warning, such as ARCHIVE_FAILED or ARCHIVE_FATAL, throws.
void check_written(archive* writer, int rc, const std::string& what) {
    if (rc < ARCHIVE_WARN) {
        // The error text may be null, so a fixed word takes its place.
        const char* text = archive_error_string(writer);
        throw std::runtime_error("tar: " + what + ": " + (text ? text : "failed"));
    }
}

}  // namespace

std::string make_tar_gz(const std::vector<ArchiveEntry>& entries) {
    // Declared before the writer and so destroyed after it: freeing a writer that is still open
    // may flush its last bytes into this string.
    std::string bytes;
    std::unique_ptr<archive, WriterCloser> writer(archive_write_new());
    archive* w = writer.get();
    // Writes plain ustar headers and adds pax extensions for entries that need them. Format,
    // filters and block settings must all be set before the writer is opened.
    check_written(w, archive_write_set_format_pax_restricted(w), "format");
    check_written(w, archive_write_add_filter_gzip(w), "gzip");
    // A null value switches off the time stamp in the gzip header, which would otherwise make each
    // build differ.
    check_written(w, archive_write_set_filter_option(w, "gzip", "timestamp", nullptr), "gzip time stamp");
    // A last block of one byte means that no padding follows the compressed data.
    check_written(w, archive_write_set_bytes_in_last_block(w, 1), "block");
    check_written(w, archive_write_open(w, &bytes, nullptr, append_to_string, nullptr), "open");
    for (const auto& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
        archive_entry* a = entry.get();
        archive_entry_set_pathname(a, e.name.c_str());
        archive_entry_set_mtime(a, kEntryTime, 0);
        std::size_t size = 0;
        // A hard link is written as a regular file without data, naming an earlier path. For both
        // kinds of link `data` and `unix_mode` are ignored.
        if (e.link_target && e.hard_link) {
            archive_entry_set_filetype(a, AE_IFREG);
            archive_entry_set_perm(a, 0644);
            archive_entry_set_hardlink(a, e.link_target->c_str());
        } else if (e.link_target) {
            archive_entry_set_filetype(a, AE_IFLNK);
            archive_entry_set_perm(a, 0777);
            archive_entry_set_symlink(a, e.link_target->c_str());
        } else {
            // Splits the mode into type and permission bits: 0100755 gives the type 0100000, a
            // regular file, and the permissions 0755. Without type bits, a trailing slash in the
            // name makes a folder and other names a regular file.
            const std::uint32_t type = e.unix_mode ? (*e.unix_mode & 0170000) : 0;
            const bool folder = type == 040000 || (type == 0 && e.name.ends_with('/'));
            archive_entry_set_filetype(a, type != 0 ? type : folder ? AE_IFDIR : AE_IFREG);
            archive_entry_set_perm(a, e.unix_mode ? (*e.unix_mode & 07777) : folder ? 0755 : 0644);
            // Only a regular file carries data, so for other types the size stays 0 and `data` is
            // dropped.
            if (archive_entry_filetype(a) == AE_IFREG) size = e.data.size();
        }
        // The size goes into the header, which precedes the data, so it must be set before the
        // header is written.
        archive_entry_set_size(a, static_cast<la_int64_t>(size));
        check_written(w, archive_write_header(w, a), "header of " + e.name);
        if (size > 0 && archive_write_data(w, e.data.data(), size) != static_cast<la_ssize_t>(size)) {
            // A short write may come without an error code, so ARCHIVE_FATAL is passed to make the
            // check throw.
            check_written(w, ARCHIVE_FATAL, "data of " + e.name);
        }
    }
    // Writes the end of the archive and flushes the compressor. It must come before the return, or
    // `bytes` would be cut short.
    check_written(w, archive_write_close(w), "close");
    return bytes;
}

// Any kind other than ZIP gets the tar form.
std::string make_package(const platform::TargetSystem& target, const std::vector<ArchiveEntry>& entries) {
    return target.package_kind == platform::RuntimePackageKind::zip ? make_zip(entries) : make_tar_gz(entries);
}

// Needs a non-null `target` and a release name longer than the prefix cut off. "jdk8u412-b08"
// loses "jdk" and becomes "8u412b08"; "jdk-17.0.11+9" loses "jdk-" and becomes "17.0.11_9".
std::string TemurinRelease::package_name() const {
    std::string version_part;
    if (major == 8) {
        version_part = replace_all(release_name.substr(3), "-b", "b");
    } else {
        version_part = replace_all(release_name.substr(4), "+", "_");
    }
    std::string name(target->package_name_template);
    // The template must hold "{}" twice. The first is replaced by the major, so the next search
    // finds the second, which takes the version. A missing one makes `replace` throw
    // std::out_of_range.
    name = name.replace(name.find("{}"), 2, std::to_string(major));
    return name.replace(name.find("{}"), 2, version_part);
}

// For "jdk-17.0.11+9" the folder part ends in "/jdk-17.0.11%2B9/". The package name needs no
// escaping for its version, as `package_name` has turned the '+' into '_'.
std::string TemurinRelease::link_path() const {
    return "/adoptium/temurin" + std::to_string(major) + "-binaries/releases/download/" +
           replace_all(release_name, "+", "%2B") + "/" + package_name();
}

// `world` and `target` are kept by reference and must outlive this object. `control_dir_` is set
// before any `publish`, since the paths in it are written into each script.
AdoptiumWorld::AdoptiumWorld(FakeWorld& world, const platform::TargetSystem& target)
    : world_(world), target_(target), control_dir_(world.folder() / "adoptium") {
    // The folder must exist before `set_java_mode` writes into it; opening an output file does not
    // create folders.
    std::filesystem::create_directories(control_dir_);
    publish(8, "jdk8u412-b08", "1.8.0_412-b08", "1.8.0_412");
    publish(17, "jdk-17.0.11+9", "17.0.11+9", "17.0.11");
    publish(21, "jdk-21.0.3+9", "21.0.3+9-LTS", "21.0.3");
    set_java_mode(FakeJavaMode::normal);
}

// Drops earlier changes to the entries of that major, but keeps bytes or answer text set through
// `use_archive` and `use_answer_text`. The returned reference stays valid when the same major is
// published again, as the map element is assigned to and not replaced.
TemurinRelease& AdoptiumWorld::publish(int major, const std::string& release_name, const std::string& openjdk_version,
                                       const std::string& java_version) {
    TemurinRelease r;
    r.target = &target_;
    r.major = major;
    r.release_name = release_name;
    r.openjdk_version = openjdk_version;
    r.java_version = java_version;
    // Comes last because the entries are made from the fields set above.
    r.entries = temurin_entries(r);
    releases_[major] = std::move(r);
    return releases_[major];
}

// The paths are fixed in the script at this point while the files they name are read at each run.
// The order of replacements does not matter: "@GAMEPIDS@" does not contain "@PIDS@", because the
// marker's leading '@' is missing there.
std::vector<ArchiveEntry> AdoptiumWorld::temurin_entries(const TemurinRelease& r) const {
    const Version v = runtime_version(r);
    std::string script = kFakeJavaScript;
    script = replace_all(script, "@CONTROL@", (control_dir_ / "java-mode").string());
    script = replace_all(script, "@PIDS@", pid_file().string());
    script = replace_all(script, "@GAMEPIDS@", game_pid_file().string());
    script = replace_all(script, "@GAMECONTROL@", (control_dir_ / "game-control").string());
    script = replace_all(script, "@GAMERELEASE@", game_release_file().string());
    script = replace_all(script, "@VERSION@", v.display);
    script = replace_all(script, "@BUILD@", v.build);
    const std::string release_file = "IMPLEMENTOR=\"Eclipse Adoptium\"\n"
                                     "IMPLEMENTOR_VERSION=\"Temurin-" + v.build + "\"\n"
                                     "JAVA_RUNTIME_VERSION=\"" + r.openjdk_version + "\"\n"
                                     "JAVA_VERSION=\"" + r.java_version + "\"\n"
                                     "JAVA_VERSION_DATE=\"2024-04-16\"\n"
                                     "OS_ARCH=\"x86_64\"\n"
                                     "OS_NAME=\"" + std::string(target_.temurin_os == "windows" ? "Windows" : "Linux") + "\"\n";
    const std::string root = r.root() + "/";
    // Java 8 keeps its class library in rt.jar, later versions in the modules file.
    const char* class_library = r.major == 8 ? "lib/rt.jar" : "lib/modules";
    // Gives each default release its own filler: "jdk-21.0.3+9" has 12 characters, so its seed is
    // 21 * 7919 + 12 = 166311. The class library takes the next seed so that it differs from the
    // JVM library.
    const unsigned seed = static_cast<unsigned>(r.major) * 7919u + static_cast<unsigned>(r.release_name.size());
    auto file = [](std::string name, std::string data, std::uint32_t mode = 0100644) {
        ArchiveEntry e;
        e.name = std::move(name);
        e.data = std::move(data);
        e.unix_mode = mode;
        return e;
    };
    // Names passed here end in '/', since `make_zip` knows a folder by the slash while
    // `make_tar_gz` goes by the type bits.
    auto folder = [&file](std::string name) { return file(std::move(name), "", 040755); };
    // `make_tar_gz` makes the link from `link_target`. `make_zip` does not look at that field, so
    // links are added for tar packages alone.
    auto link = [&file](std::string name, std::string target) {
        ArchiveEntry e = file(std::move(name), "", 0120777);
        e.link_target = std::move(target);
        return e;
    };
    const bool windows = target_.package_kind == platform::RuntimePackageKind::zip;
    // Each folder stands before what it contains, so an extractor working in order meets the
    // parent first.
    std::vector<ArchiveEntry> entries = {
        folder(root),
        folder(root + "bin/"),
        file(root + std::string(target_.java_executable), script, 0100755),
        folder(root + "bin/server/"),
        file(root + (windows ? "bin/server/jvm.dll" : "lib/libjvm.so"), filler(24 * 1024, seed)),
        folder(root + "legal/"),
        folder(root + "legal/java.base/"),
        file(root + "legal/java.base/LICENSE", "GNU General Public License, version 2, with the Classpath Exception\n"),
        folder(root + "lib/"),
        file(root + class_library, filler(96 * 1024, seed + 1)),
        file(root + "lib/empty.cfg", ""),
        file(root + "release", release_file),
    };
    if (!windows) {
        // As real Linux packages have them: notices shared between modules
        // and a library linked from the server folder, both inside the root;
        // and links that lead out of it.
        entries.push_back(folder(root + "legal/java.logging/"));
        // Relative targets count from the folder holding the link: this one leads from
        // legal/java.logging to legal/java.base/LICENSE.
        entries.push_back(link(root + "legal/java.logging/LICENSE", "../java.base/LICENSE"));
        entries.push_back(folder(root + "lib/server/"));
        entries.push_back(link(root + "lib/server/libjsig.so", "../libjvm.so"));
        entries.push_back(link(root + "lib/server/cacerts", "/etc/ssl/certs/java/cacerts"));
        // Three steps up from legal/java.logging pass legal and the root folder, so the target
        // lies beside the root and not in it.
        entries.push_back(link(root + "legal/java.logging/ADDITIONAL", "../../../outside.txt"));
    }
    return entries;
}

std::string AdoptiumWorld::api_path(int major) const {
    return "/v3/assets/latest/" + std::to_string(major) + "/hotspot";
}

// The path contains the first 16 hex digits of the archive's SHA-256, so changed bytes get a new
// path. It needs the archive made by `serve` and throws std::out_of_range before that.
std::string AdoptiumWorld::asset_path(int major) const {
    return "/github-production-release-asset-2e65be/" + std::to_string(major) + "/" +
           sha256_hex(archives_.at(major)).substr(0, 16);
}

std::string AdoptiumWorld::link_request_path(int major) const {
    // The server hands handlers (and faults) the percent-decoded path.
    return replace_all(releases_.at(major).link_path(), "%2B", "+");
}

// Gives the answer built from the release, even if `use_answer_text` has put another text in its
// place. Throws std::out_of_range before `serve`.
nlohmann::json AdoptiumWorld::api_answer(int major) const { return answers_.at(major); }

// Ends games only; process ids noted in `pid_file()` are not touched.
AdoptiumWorld::~AdoptiumWorld() { kill_games(); }

// A game reads this once, when it starts, so games already running keep their behaviour.
void AdoptiumWorld::set_game_behaviour(const GameBehaviour& behaviour) {
    std::error_code ec;
    // A release file left by an earlier game would let the next waiting one exit at once. The
    // error code form is used because the file is often absent.
    std::filesystem::remove(game_release_file(), ec);
    std::string line;
    // The script reads two words, the behaviour and its value: waiting with code 3 is "wait 3".
    // For "hang" the second word is not used.
    switch (behaviour.kind) {
        case GameBehaviour::Kind::exit: line = "exit " + std::to_string(behaviour.code); break;
        case GameBehaviour::Kind::signal: line = "signal " + behaviour.signal; break;
        case GameBehaviour::Kind::wait: line = "wait " + std::to_string(behaviour.code); break;
        case GameBehaviour::Kind::hang: line = "hang 0"; break;
    }
    // The temporary stream is closed at the end of the statement, so the line is in the file
    // before a test can start a game.
    std::ofstream(control_dir_ / "game-control", std::ios::trunc) << line << '\n';
}

// The waiting script looks only for the existence of this file, about every 0.02 seconds; the text
// in it has no meaning.
void AdoptiumWorld::release_game() { std::ofstream(game_release_file()) << "release\n"; }

// The script appends one id per game, which gives the order. If no game has started there is no
// file, the stream fails at once and the list is empty.
std::vector<int> AdoptiumWorld::game_pids() const {
    std::vector<int> pids;
    std::ifstream in(game_pid_file());
    for (int pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
}

void AdoptiumWorld::kill_games() const {
    // Each game leads a process group of its own.
    for (const int pid : game_pids()) {
        // A negative id signals the whole group, including the game's children. Ids 0 and 1 must
        // be kept out: 0 would hit the caller's own group, and -1 every process it may signal. The
        // result is ignored, since a game may have ended already.
        if (pid > 1) ::kill(-pid, SIGKILL);
    }
}

// The script reads the file at each start, so this also reaches runtimes already unpacked and
// needs no new `serve`.
void AdoptiumWorld::set_java_mode(FakeJavaMode mode) {
    std::ofstream(control_dir_ / "java-mode", std::ios::trunc) << mode_word(mode) << '\n';
}

void AdoptiumWorld::serve() {
    const Settings hosts = settings();
    // Held while all releases are rebuilt, so a request sees the old state or the new one and not
    // a mixture.
    std::lock_guard lock(served_->mutex);
    for (const auto& [major, r] : releases_) {
        auto own_bytes = archive_overrides_.find(major);
        // Bytes from `use_archive` win over the entries. Digest and size below are taken from
        // whichever was chosen, so the answer fits the bytes served.
        archives_[major] = own_bytes != archive_overrides_.end() ? own_bytes->second : make_package(target_, r.entries);
        const std::string& bytes = archives_[major];
        const std::string link = "https://" + hosts.github_host + r.link_path();
        nlohmann::json element = {
            {"binary",
             {{"architecture", target_.temurin_architecture},
              {"download_count", 1234},
              {"heap_size", "normal"},
              {"image_type", target_.temurin_image_type},
              {"jvm_impl", "hotspot"},
              {"os", target_.temurin_os},
              {"package",
               {{"checksum", sha256_hex(bytes)},
                {"checksum_link", link + ".sha256.txt"},
                {"download_count", 1234},
                {"link", link},
                {"metadata_link", link + ".json"},
                {"name", r.package_name()},
                {"signature_link", link + ".sig"},
                {"size", bytes.size()}}},
              {"project", "jdk"},
              {"updated_at", "2024-04-18T17:23:34Z"}}},
            {"release_link", "https://" + hosts.github_host + "/adoptium/temurin" + std::to_string(major) +
                                 "-binaries/releases/tag/" + r.release_name},
            {"release_name", r.release_name},
            {"vendor", "eclipse"},
            {"version", {{"major", major}, {"openjdk_version", r.openjdk_version}, {"optional", "LTS"}}}};
        // The endpoint answers with a list, here of one element.
        answers_[major] = nlohmann::json::array({element});

        ServedRelease& out = served_->releases[major];
        auto own_answer = answer_overrides_.find(major);
        // An override is sent word for word and need not be valid JSON.
        out.answer = own_answer != answer_overrides_.end() ? own_answer->second : answers_[major].dump();
        out.plain_link_path = replace_all(r.link_path(), "%2B", "+");
        out.encoded_link_path = r.link_path();
        // Must follow the archive's assignment above, because the path is made from its digest.
        out.asset_path = asset_path(major);
        out.location = "https://" + hosts.github_release_asset_host + out.asset_path +
                       "?X-Amz-Algorithm=AWS4-HMAC-SHA256&response-content-disposition=attachment";
        // Each call makes a new unchangeable copy, so a download begun earlier keeps its own bytes
        // while this pointer is replaced.
        out.archive = std::make_shared<const std::string>(bytes);
    }
    if (routed_) return;
    routed_ = true;
    // Routes are installed once and answer from the state last served.
    auto state = served_;
    // The handlers share ownership of the state but hold the target by plain pointer, so the
    // target must live as long as the routes can be called.
    const platform::TargetSystem* target = &target_;
    // Only these majors get an API route; a release published under another one is still reachable
    // by its package link.
    for (int major : {8, 17, 21}) {
        world_.route(hosts.adoptium_api_host, "GET", api_path(major),
                     [state, major, target](const httplib::Request& req, httplib::Response& res) {
                         const std::pair<const char*, std::string_view> wanted[] = {
                             {"architecture", target->temurin_architecture},
                             {"image_type", target->temurin_image_type},
                             {"os", target->temurin_os},
                             {"vendor", "eclipse"},
                             {"heap_size", "normal"}};
                         for (const auto& [key, value] : wanted) {
                             // A missing parameter reads as an empty text and so counts as wrong
                             // here. Checking the query makes a client that asks for another
                             // system or image type fail visibly.
                             if (req.get_param_value(key) != value) {
                                 res.status = 400;
                                 res.set_content("bad query", "text/plain");
                                 return;
                             }
                         }
                         std::lock_guard held(state->mutex);
                         res.set_content(state->releases.at(major).answer, "application/json");
                     });
    }
    // GitHub answers a package link with a redirect to the asset host, as it does.
    world_.route_prefix(hosts.github_host, "GET", "/adoptium/",
                        [state](const httplib::Request& req, httplib::Response& res) {
                            std::lock_guard held(state->mutex);
                            for (const auto& [major, r] : state->releases) {
                                // Both spellings of the link are accepted, with '+' and with
                                // "%2B".
                                if (req.path == r.plain_link_path || req.path == r.encoded_link_path) {
                                    res.status = 302;
                                    res.set_header("Location", r.location);
                                    return;
                                }
                            }
                            res.status = 404;
                            res.set_content("Not Found", "text/plain");
                        });
    world_.route_prefix(hosts.github_release_asset_host, "GET", "/github-production-release-asset-2e65be/",
                        [state](const httplib::Request& req, httplib::Response& res) {
                            std::shared_ptr<const std::string> archive;
                            {
                                std::lock_guard held(state->mutex);
                                for (const auto& [major, r] : state->releases) {
                                    // At most one release can match, as the path contains its
                                    // major. Copying the shared pointer keeps the bytes alive
                                    // after the lock is released.
                                    if (req.path == r.asset_path) archive = r.archive;
                                }
                            }
                            // The path of a package whose bytes have since been replaced by
                            // `serve` also ends here, because its digest part no longer matches.
                            if (!archive) {
                                res.status = 404;
                                res.set_content("Not Found", "text/plain");
                                return;
                            }
                            // Sent outside the lock, so copying a large body does not hold up
                            // other requests.
                            res.set_content(*archive, "application/octet-stream");
                        });
}

std::filesystem::path real_adoptium_fixtures() {
    return testing::real_fixtures_subfolder("adoptium", "feature_releases_21_ga_jre.prism-cache.json");
}

}  // namespace nolt::fakeworld
