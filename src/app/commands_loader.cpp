// Commands of the Fabric and Quilt loaders.
#include "app/command_handlers.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

CommandValue nolt_fabric_status(const CallContext&, const Args&) {
    // The Fabric status as it reads before any loader install has run.
    return ordered_json{{"state", "idle"},  {"game", ""},      {"loader", ""},     {"message", ""},
                        {"filesTotal", 0}, {"filesDone", 0}, {"downloaded", 0}, {"transferred", 0}};
}

CommandValue nolt_fabric_start(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_fabric_cancel(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_fabric_inspect(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_quilt_inspect(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
