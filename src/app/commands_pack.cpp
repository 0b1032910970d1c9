// Commands of the modpacks.
#include "app/command_handlers.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

Result<BlockingBody> nolt_pack_search(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_pack_plan(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_pack_install(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_pack_progress(const CallContext&, const Args&) {
    // The pack progress before any pack install: empty texts, zero counters.
    return ordered_json{{"state", ""}, {"done", 0}, {"total", 0}, {"verifiedBytes", 0}, {"message", ""}};
}

CommandValue nolt_pack_cancel(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_pack_versions(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
