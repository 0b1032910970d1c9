// Commands of the world backups.
#include "app/command_handlers.hpp"

namespace nolt::app::commands {

Result<BlockingBody> nolt_world_backup_list(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_world_backup_create(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_world_backup_verify(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_world_backup_recover(const CallContext&, Args) {
    return fail(std::string(kNotAvailableYet));
}

Result<BlockingBody> nolt_world_backup_open(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
