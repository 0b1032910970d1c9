/*
 * Turns the parsed API answer into a TemurinPackage, or an error naming the first rule it breaks.
 * Selection finds the first element whose build facts fit the target, then checks its fields in
 * dependency order: the release name comes first, because the expected file name and download link
 * are computed from it. The release-name and version rules are also callable on their own. Nothing
 * here keeps state between calls.
 */
#include "java_runtime/temurin_release.hpp"

#include "core/digest.hpp"
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "core/text.hpp"

#include <array>

namespace nolt::java_runtime {
namespace {

constexpr const char* kMissingField = "Brak pola {} w odpowiedzi Temurin.";
constexpr const char* kBadAnswer = "Nieprawidłowa odpowiedź Temurin.";
constexpr const char* kNoMatchingJre = "Brak wymaganego JRE dla Windows x64.";
constexpr const char* kBadReleaseName = "Odrzucono nieprawidłową nazwę wydania.";
constexpr const char* kBadVersionText = "Odrzucono nieprawidłową wersję Java.";
constexpr const char* kBadPackageName = "Odrzucono nieprawidłową nazwę paczki Java.";
constexpr const char* kForeignLink = "Odrzucono adres paczki spoza oficjalnego repozytorium Temurin.";
constexpr const char* kBadSize = "Nieprawidłowy rozmiar paczki Java.";
constexpr const char* kBadChecksum = "Nieprawidłowa suma SHA-256 Temurin.";

constexpr std::size_t kMaxVersionTextBytes = 80;
constexpr std::size_t kMaxBuildDigits = 8;
constexpr std::size_t kMaxVersionPartBytes = 24;

bool all_digits(std::string_view s, std::size_t max_count) {
    // An empty string is refused, which is what makes missing numbers such as "jdk8u-b06" fail in
    // the callers.
    if (s.empty() || s.size() > max_count) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool is_version_text_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.' || c == '_';
}

// jdk8u<update>-b<build>
bool is_java8_release(std::string_view rest) {
    const std::size_t b = rest.find("-b");
    if (b == std::string_view::npos) return false;
    // For "jdk8u432-b06" the caller passes "432-b06", which splits into "432" and "06". The split
    // is at the first "-b", so a second one lands in the build part and fails the digit test.
    return all_digits(rest.substr(0, b), kMaxBuildDigits) && all_digits(rest.substr(b + 2), kMaxBuildDigits);
}

// jdk-<major>[.<digits>...]+<build>
bool is_modern_release(std::string_view text, int major) {
    const std::string prefix = "jdk-" + std::to_string(major);
    if (!text.starts_with(prefix)) return false;
    // For "jdk-21.0.5+11" this is ".0.5+11": plus is 4, the build is "11" and the pieces are "0"
    // and "5".
    const std::string_view rest = text.substr(prefix.size());
    const std::size_t plus = rest.find('+');
    if (plus == std::string_view::npos || plus > kMaxVersionPartBytes) return false;
    if (!all_digits(rest.substr(plus + 1), kMaxBuildDigits)) return false;
    // No minor parts, as in "jdk-21+35".
    if (plus == 0) return true;
    // Guards the end of the major number: "jdk-170+1" starts with "jdk-17", but its rest begins
    // with '0'.
    if (rest.front() != '.') return false;
    std::string_view pieces = rest.substr(1, plus - 1);
    for (;;) {
        const std::size_t dot = pieces.find('.');
        // With no further dot, substr takes the remaining text. Empty pieces fail, so
        // "jdk-21..5+1" and "jdk-21.+1" are both refused.
        if (!all_digits(pieces.substr(0, dot), std::string_view::npos)) return false;
        if (dot == std::string_view::npos) return true;
        pieces.remove_prefix(dot + 1);
    }
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // `from` must not be empty, since the index would then stop advancing. Replaced text is
        // not scanned again.
        if (text.substr(i).starts_with(from)) {
            out.append(to);
            i += from.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

bool has_text(const nlohmann::json& object, const char* key, std::string_view wanted) {
    const nlohmann::json* v = json::find_member(object, key);
    return v && v->is_string() && v->get_ref<const std::string&>() == wanted;
}

bool is_wanted_build(const nlohmann::json& element, int major, const platform::TargetSystem& target) {
    // A malformed element counts as not wanted rather than as an error, so it cannot hide a good
    // one later in the list.
    if (!element.is_object()) return false;
    const nlohmann::json* binary = json::find_member(element, "binary");
    const nlohmann::json* version = json::find_member(element, "version");
    if (!binary || !binary->is_object() || !version || !version->is_object()) return false;
    const nlohmann::json* found_major = json::find_member(*version, "major");
    if (!found_major) return false;
    auto value = json::as_unsigned(*found_major);
    if (!value || *value != static_cast<std::uint64_t>(major)) return false;
    const std::array<std::pair<const char*, std::string_view>, 5> build{{
        {"architecture", target.temurin_architecture},
        {"os", target.temurin_os},
        {"image_type", target.temurin_image_type},
        {"jvm_impl", "hotspot"},
        {"heap_size", "normal"},
    }};
    for (const auto& [key, wanted] : build) {
        if (!has_text(*binary, key, wanted)) return false;
    }
    return true;
}

// The version part of the package name that a release name dictates.
std::string package_version_part(std::string_view release_name, int major) {
    // The fixed offsets rely on a name that has already passed parse_temurin_release_name.
    // "jdk8u432-b06" becomes "8u432b06", and below "jdk-21.0.5+11" becomes "21.0.5_11".
    if (major == 8) return replace_all(release_name.substr(3), "-b", "b");
    return replace_all(release_name.substr(4), "+", "_");
}

const nlohmann::json& member_or_null(const nlohmann::json& object, std::string_view key) {
    // A static null gives a missing key something to refer to that outlives the call. Otherwise
    // the reference points into `object`, which must stay alive while it is used.
    static const nlohmann::json kNull;
    const nlohmann::json* v = json::find_member(object, key);
    return v ? *v : kNull;
}

}  // namespace

std::optional<int> parse_temurin_release_name(std::string_view text) {
    // The Java 8 form has its own grammar, so a name with this prefix is decided here and does not
    // reach the modern rules.
    if (text.starts_with("jdk8u")) {
        if (is_java8_release(text.substr(5))) return 8;
        return std::nullopt;
    }
    for (int major : {17, 21}) {
        if (is_modern_release(text, major)) return major;
    }
    return std::nullopt;
}

bool is_valid_java_version_text(std::string_view text, int major) {
    const std::string prefix = major == 8 ? std::string("1.8.") : std::to_string(major) + ".";
    // The length is tested before the character loop, so at most kMaxVersionTextBytes are scanned.
    if (!text.starts_with(prefix) || text.size() > kMaxVersionTextBytes) return false;
    for (char c : text) {
        if (!is_version_text_char(c)) return false;
    }
    return true;
}

Result<std::string> temurin_field_text(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* v = json::find_member(value, key);
    if (!v || !v->is_string()) return fail(fill_template(kMissingField, {key}));
    return v->get<std::string>();
}

Result<TemurinPackage> select_temurin_asset(const nlohmann::json& answer, int major, std::string_view github_host,
                                            const platform::TargetSystem& target) {
    if (!answer.is_array()) return fail(kBadAnswer);
    const nlohmann::json* chosen = nullptr;
    // The first fitting element wins; later matches are not compared with it.
    for (const auto& element : answer) {
        if (is_wanted_build(element, major, target)) {
            chosen = &element;
            break;
        }
    }
    if (!chosen) return fail(kNoMatchingJre);
    const nlohmann::json& binary = member_or_null(*chosen, "binary");
    const nlohmann::json& version = member_or_null(*chosen, "version");
    const nlohmann::json& package = member_or_null(binary, "package");

    TemurinPackage out;
    NOLT_TRY(out.release_name, temurin_field_text(*chosen, "release_name"));
    // An empty optional differs from every int, so this one comparison refuses both an unparsable
    // name and a valid name of another major.
    if (parse_temurin_release_name(out.release_name) != major) return fail(kBadReleaseName);
    NOLT_TRY(out.openjdk_version, temurin_field_text(version, "openjdk_version"));
    if (!is_valid_java_version_text(out.openjdk_version, major)) return fail(kBadVersionText);

    NOLT_TRY(out.name, temurin_field_text(package, "name"));
    const std::string expected_name =
        fill_template(target.package_name_template, {std::to_string(major), package_version_part(out.release_name, major)});
    // The name must equal the one computed from the release. It later becomes a file name inside
    // the staging folder, hence the additional path-segment test.
    if (out.name != expected_name || !is_safe_path_segment(out.name)) return fail(kBadPackageName);

    NOLT_TRY(out.link, temurin_field_text(package, "link"));
    const std::string prefix =
        fill_template("https://{}/adoptium/temurin{}-binaries/releases/download/", {github_host, std::to_string(major)});
    // The '+' of a release may appear in the link as it is or as "%2B", so "jdk-21.0.5%2B11" and
    // "jdk-21.0.5+11" are both accepted. Java 8 names have no '+', which makes the two forms
    // equal.
    const std::string encoded = prefix + replace_all(out.release_name, "+", "%2B") + "/" + out.name;
    const std::string plain = prefix + out.release_name + "/" + out.name;
    // The whole link is compared, not just its prefix, so an extra path part or query string is
    // refused.
    if (out.link != encoded && out.link != plain) return fail(kForeignLink);

    NOLT_TRY(out.checksum, temurin_field_text(package, "checksum"));
    const nlohmann::json& size = member_or_null(package, "size");
    auto bytes = json::as_unsigned(size);
    // Zero is refused along with sizes above the limit. The download later uses this value as its
    // hard ceiling.
    if (!bytes || *bytes < 1 || *bytes > kMaxTemurinPackageBytes) return fail(kBadSize);
    out.size = *bytes;
    // The installer compares this text directly with a computed digest, so the spelling has to be
    // fixed to lower case here.
    if (!is_lower_hex(out.checksum, kSha256HexDigits)) return fail(kBadChecksum);
    return out;
}

}  // namespace nolt::java_runtime
