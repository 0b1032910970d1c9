#include "app/ipc.hpp"

namespace nolt::app {

const std::string& invoke_key() {
    static const std::string* key = new std::string("placeholder-key-0000");
    return *key;
}

void handle_ipc_message(IpcMessage message, ReplySink reply) {
    reply(fail("Command " + message.name + " not found"));
}

}  // namespace nolt::app
