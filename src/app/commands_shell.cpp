// The one command that acts on the calling window.
#include "app/command_handlers.hpp"

namespace nolt::app::commands {

CommandValue nolt_toggle_fullscreen(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
