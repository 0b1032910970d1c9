// The one entry for command messages from the page, used alike by the window
// shell and the test harness.
#pragma once
#include "core/result.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace nolt::app {

struct IpcMessage {
    std::string key;           // the per-run invoke key the caller presented
    std::string name;          // command name
    nlohmann::json args;       // argument object
    std::string origin;        // the calling page's origin, e.g. "nolt://localhost"
    std::string window_label;  // e.g. "main"
};

// Called exactly once per message, from whichever thread answers.
using ReplySink = std::function<void(Result<nlohmann::json>)>;

// Checks the key and the permissions, then dispatches. Never blocks on a
// command body: asynchronous commands answer later from the pool.
void handle_ipc_message(IpcMessage message, ReplySink reply);

// The key drawn for this run.
const std::string& invoke_key();

}  // namespace nolt::app
