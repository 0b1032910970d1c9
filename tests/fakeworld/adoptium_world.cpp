#include "fakeworld/adoptium_world.hpp"

#include "core/digest.hpp"
#include "support/real_fixtures.hpp"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <httplib.h>
#include <stdexcept>
#include <zip.h>

namespace nolt::fakeworld {
namespace {

// The fake runtime's java.exe. CONTROL, PIDS, VERSION and BUILD are filled in
// per archive; the control file holds one mode word.
constexpr const char* kFakeJavaScript = R"SH(#!/bin/sh
# Stand-in for a Temurin java.exe in tests: answers -version like a runtime.
control='@CONTROL@'
pids='@PIDS@'
mode=normal
if [ -f "$control" ]; then read -r mode < "$control" || true; fi
first='openjdk version "@VERSION@" 2024-04-16 LTS'
rest='OpenJDK Runtime Environment Temurin-@BUILD@ (build @BUILD@)
OpenJDK 64-Bit Server VM Temurin-@BUILD@ (build @BUILD@, mixed mode, sharing)'
if [ "$1" != "-version" ]; then
  echo "fake java: only -version is played here" >&2
  exit 2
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
    return "normal";
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string filler(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return out;
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint16_t get_u16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Rewrites the uncompressed size of `name` in its local header and its
// central-directory record.
void patch_declared_size(std::string& bytes, const std::string& name, std::uint32_t size) {
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && at + 30 <= bytes.size()) {
            const std::uint16_t n = get_u16(bytes, at + 26);
            if (bytes.compare(at + 30, n, name) == 0 && n == name.size()) put_u32(bytes, at + 22, size);
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0) {
            const std::uint16_t n = get_u16(bytes, at + 28);
            if (bytes.compare(at + 46, n, name) == 0 && n == name.size()) put_u32(bytes, at + 24, size);
        }
    }
}

std::string zip_text(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

struct Version {
    std::string display;  // what java -version prints
    std::string build;    // Temurin build text
};

Version runtime_version(const TemurinRelease& r) {
    std::string build = r.openjdk_version;
    return {r.java_version, build};
}

}  // namespace

std::string make_zip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory) throw std::runtime_error("zip: cannot make a memory source");
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(memory);
        throw std::runtime_error("zip: cannot open the memory archive");
    }
    zip_source_keep(memory);
    for (const auto& e : entries) {
        zip_int64_t index = -1;
        if (e.name.ends_with('/')) {
            index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* data = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
            index = zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) zip_source_free(data);
        }
        if (index < 0) throw std::runtime_error("zip: cannot add " + e.name + ": " + zip_text(archive));
        const auto i = static_cast<zip_uint64_t>(index);
        const std::uint32_t attributes = e.unix_mode ? (*e.unix_mode << 16) : 0;
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, attributes);
        if (!e.compress) zip_set_file_compression(archive, i, ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip: cannot write: " + zip_text(archive));

    std::string bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(memory, &st);
    if (zip_source_open(memory) != 0) throw std::runtime_error("zip: cannot reopen the memory archive");
    bytes.resize(st.size);
    zip_source_read(memory, bytes.data(), st.size);
    zip_source_close(memory);
    zip_source_free(memory);

    for (const auto& e : entries) {
        if (e.declared_size) patch_declared_size(bytes, e.name, *e.declared_size);
    }
    return bytes;
}

std::string TemurinRelease::package_name() const {
    std::string version_part;
    if (major == 8) {
        version_part = replace_all(release_name.substr(3), "-b", "b");
    } else {
        version_part = replace_all(release_name.substr(4), "+", "_");
    }
    return "OpenJDK" + std::to_string(major) + "U-jre_x64_windows_hotspot_" + version_part + ".zip";
}

std::string TemurinRelease::link_path() const {
    return "/adoptium/temurin" + std::to_string(major) + "-binaries/releases/download/" +
           replace_all(release_name, "+", "%2B") + "/" + package_name();
}

AdoptiumWorld::AdoptiumWorld(FakeWorld& world) : world_(world), control_dir_(world.folder() / "adoptium") {
    std::filesystem::create_directories(control_dir_);
    publish(8, "jdk8u412-b08", "1.8.0_412-b08", "1.8.0_412");
    publish(17, "jdk-17.0.11+9", "17.0.11+9", "17.0.11");
    publish(21, "jdk-21.0.3+9", "21.0.3+9-LTS", "21.0.3");
    set_java_mode(FakeJavaMode::normal);
}

TemurinRelease& AdoptiumWorld::publish(int major, const std::string& release_name, const std::string& openjdk_version,
                                       const std::string& java_version) {
    TemurinRelease r;
    r.major = major;
    r.release_name = release_name;
    r.openjdk_version = openjdk_version;
    r.java_version = java_version;
    r.entries = temurin_entries(r);
    releases_[major] = std::move(r);
    return releases_[major];
}

std::vector<ZipEntry> AdoptiumWorld::temurin_entries(const TemurinRelease& r) const {
    const Version v = runtime_version(r);
    std::string script = kFakeJavaScript;
    script = replace_all(script, "@CONTROL@", (control_dir_ / "java-mode").string());
    script = replace_all(script, "@PIDS@", pid_file().string());
    script = replace_all(script, "@VERSION@", v.display);
    script = replace_all(script, "@BUILD@", v.build);
    const std::string release_file = "IMPLEMENTOR=\"Eclipse Adoptium\"\n"
                                     "IMPLEMENTOR_VERSION=\"Temurin-" + v.build + "\"\n"
                                     "JAVA_RUNTIME_VERSION=\"" + r.openjdk_version + "\"\n"
                                     "JAVA_VERSION=\"" + r.java_version + "\"\n"
                                     "JAVA_VERSION_DATE=\"2024-04-16\"\n"
                                     "OS_ARCH=\"x86_64\"\n"
                                     "OS_NAME=\"Windows\"\n";
    const std::string root = r.root() + "/";
    const char* class_library = r.major == 8 ? "lib/rt.jar" : "lib/modules";
    const unsigned seed = static_cast<unsigned>(r.major) * 7919u + static_cast<unsigned>(r.release_name.size());
    return {
        {root, "", 040755, std::nullopt, true},
        {root + "bin/", "", 040755, std::nullopt, true},
        {root + "bin/java.exe", script, 0100755, std::nullopt, true},
        {root + "bin/server/", "", 040755, std::nullopt, true},
        {root + "bin/server/jvm.dll", filler(24 * 1024, seed), 0100644, std::nullopt, true},
        {root + "legal/", "", 040755, std::nullopt, true},
        {root + "legal/java.base/", "", 040755, std::nullopt, true},
        {root + "legal/java.base/LICENSE", "GNU General Public License, version 2, with the Classpath Exception\n",
         0100644, std::nullopt, true},
        {root + "lib/", "", 040755, std::nullopt, true},
        {root + class_library, filler(96 * 1024, seed + 1), 0100644, std::nullopt, true},
        {root + "lib/empty.cfg", "", 0100644, std::nullopt, true},
        {root + "release", release_file, 0100644, std::nullopt, true},
    };
}

std::string AdoptiumWorld::api_path(int major) const {
    return "/v3/assets/latest/" + std::to_string(major) + "/hotspot";
}

std::string AdoptiumWorld::asset_path(int major) const {
    return "/github-production-release-asset-2e65be/" + std::to_string(major) + "/" +
           sha256_hex(archives_.at(major)).substr(0, 16);
}

std::string AdoptiumWorld::link_request_path(int major) const {
    // The server hands handlers (and faults) the percent-decoded path.
    return replace_all(releases_.at(major).link_path(), "%2B", "+");
}

nlohmann::json AdoptiumWorld::api_answer(int major) const { return answers_.at(major); }

void AdoptiumWorld::set_java_mode(FakeJavaMode mode) {
    std::ofstream(control_dir_ / "java-mode", std::ios::trunc) << mode_word(mode) << '\n';
}

void AdoptiumWorld::serve() {
    const Settings hosts = settings();
    std::lock_guard lock(served_->mutex);
    for (const auto& [major, r] : releases_) {
        auto own_bytes = archive_overrides_.find(major);
        archives_[major] = own_bytes != archive_overrides_.end() ? own_bytes->second : make_zip(r.entries);
        const std::string& bytes = archives_[major];
        const std::string link = "https://" + hosts.github_host + r.link_path();
        nlohmann::json element = {
            {"binary",
             {{"architecture", "x64"},
              {"download_count", 1234},
              {"heap_size", "normal"},
              {"image_type", "jre"},
              {"jvm_impl", "hotspot"},
              {"os", "windows"},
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
        answers_[major] = nlohmann::json::array({element});

        ServedRelease& out = served_->releases[major];
        auto own_answer = answer_overrides_.find(major);
        out.answer = own_answer != answer_overrides_.end() ? own_answer->second : answers_[major].dump();
        out.plain_link_path = replace_all(r.link_path(), "%2B", "+");
        out.encoded_link_path = r.link_path();
        out.asset_path = asset_path(major);
        out.location = "https://" + hosts.github_release_asset_host + out.asset_path +
                       "?X-Amz-Algorithm=AWS4-HMAC-SHA256&response-content-disposition=attachment";
        out.archive = std::make_shared<const std::string>(bytes);
    }
    if (routed_) return;
    routed_ = true;
    // Routes are installed once and answer from the state last served.
    auto state = served_;
    for (int major : {8, 17, 21}) {
        world_.route(hosts.adoptium_api_host, "GET", api_path(major),
                     [state, major](const httplib::Request& req, httplib::Response& res) {
                         const std::pair<const char*, const char*> wanted[] = {
                             {"architecture", "x64"}, {"image_type", "jre"}, {"os", "windows"},
                             {"vendor", "eclipse"},   {"heap_size", "normal"}};
                         for (const auto& [key, value] : wanted) {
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
                                    if (req.path == r.asset_path) archive = r.archive;
                                }
                            }
                            if (!archive) {
                                res.status = 404;
                                res.set_content("Not Found", "text/plain");
                                return;
                            }
                            res.set_content(*archive, "application/octet-stream");
                        });
}

std::filesystem::path real_adoptium_fixtures() {
    return testing::real_fixtures_subfolder("adoptium", "feature_releases_21_ga_jre.prism-cache.json");
}

}  // namespace nolt::fakeworld
