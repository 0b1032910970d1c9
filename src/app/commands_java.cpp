// Commands of the managed Java runtimes.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

namespace {

constexpr std::string_view kUnsupportedJava = "Nieobsługiwana wersja Java.";

Result<std::filesystem::path> java_dir_for(const std::optional<std::string>& major) {
    NOLT_TRY(const auto app, app_local_data_dir());
    const std::string text = major.value_or("");
    if (text.empty() || text == "21") return app / "runtime" / "java-21";
    if (text == "8" || text == "17") return app / "runtime" / ("java-" + text);
    return fail(std::string(kUnsupportedJava));
}

}  // namespace

CommandValue nolt_java_status(const CallContext&, const Args& args) {
    NOLT_TRY(const auto folder, java_dir_for(args.optional_string("major")));
    // The Java status as it reads before any Java operation has run.
    return ordered_json{{"state", "idle"},
                        {"message", "Java NOLT nie została jeszcze zainstalowana."},
                        {"root", folder.string()},
                        {"version", ""},
                        {"installedPath", ""},
                        {"archiveSha256", ""},
                        {"bytesDone", 0},
                        {"bytesTotal", 0},
                        {"filesDone", 0},
                        {"filesTotal", 0},
                        {"testOutput", ""}};
}

CommandValue nolt_java_start(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_java_cancel(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
