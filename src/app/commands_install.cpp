// Commands of the game installation and the download queue.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

CommandValue nolt_install_status(const CallContext&, const Args&) {
    NOLT_TRY(const auto root, game_root_dir());
    // The vanilla install status as it reads before any install has run.
    return ordered_json{{"state", "idle"},    {"version", ""},  {"message", "Wybierz wersję do pobrania."},
                        {"filesTotal", 0},    {"filesDone", 0}, {"bytesTotal", 0},
                        {"bytesDone", 0},     {"downloaded", 0}, {"transferred", 0},
                        {"root", root.string()}};
}

CommandValue nolt_start_install(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_cancel_install(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_queue_submit(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_queue_status(const CallContext&, const Args&) { return ordered_json::array(); }

CommandValue nolt_queue_cancel(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_queue_retry(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_queue_clear(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
