#include "app/shell_bridge.hpp"

namespace nolt::app {
namespace {

// The page's own scripts run after this one and may replace globals; the
// channel keeps the originals it found at document start.
constexpr std::string_view kScriptHead = R"js((() => {
  'use strict';
  const key = )js";
constexpr std::string_view kScriptBody = R"js(;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.)js";
constexpr std::string_view kScriptTail = R"js(;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const own = Object.prototype.hasOwnProperty;
  const invoke = (cmd, args = {}, options) => {
    let sent;
    try {
      sent = post({ key, cmd, args, options });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return Promise.resolve(sent).then((text) => {
      const envelope = parse(text);
      if (envelope !== null && typeof envelope === 'object' && own.call(envelope, 'ok')) return envelope.ok;
      throw envelope !== null && typeof envelope === 'object' ? envelope.err : String(envelope);
    });
  };
  Object.defineProperty(window, '__NOLT_SHELL__', {
    value: Object.freeze({ invoke }),
    configurable: false,
    enumerable: false,
    writable: false,
  });
})();
)js";

std::string dumped(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string render_invoke_script(std::string_view key) {
    std::string script(kScriptHead);
    script += dumped(nlohmann::ordered_json(std::string(key)));
    script += kScriptBody;
    script += kInvokeHandlerName;
    script += kScriptTail;
    return script;
}

std::string reply_envelope(const Result<nlohmann::ordered_json>& answer) {
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    if (answer) {
        envelope["ok"] = *answer;
    } else {
        envelope["err"] = answer.error();
    }
    return dumped(envelope);
}

}  // namespace nolt::app
