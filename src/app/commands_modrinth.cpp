// Commands of the Modrinth mods, resource packs and shader packs.
#include "app/command_handlers.hpp"

namespace nolt::app::commands {

Result<BlockingBody> nolt_modrinth_search(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_modrinth_versions(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_modrinth_install(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_modrinth_plan(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_modrinth_install_plan(const CallContext&, Args) {
    return fail(std::string(kNotAvailableYet));
}

Result<BlockingBody> nolt_resource_search(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_resource_versions(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_resource_install(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
