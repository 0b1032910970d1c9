// nolt-harness: the real core without a window. One JSON request per line on
// standard input, one JSON answer per line on standard output, in the order
// the answers arrive.
#include "app/ipc.hpp"
#include "core/settings.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

namespace {

struct Outstanding {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t in_flight = 0;
};

void print_line(const nlohmann::ordered_json& line) {
    static std::mutex out_mutex;
    std::lock_guard lock(out_mutex);
    std::cout << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n' << std::flush;
}

int usage() {
    std::cerr << "usage: nolt-harness [--settings FILE] [--data-dir DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string settings_file;
    std::string data_dir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--settings" || arg == "--data-dir") && i + 1 < argc) {
            (arg == "--settings" ? settings_file : data_dir) = argv[++i];
        } else {
            return usage();
        }
    }
    nolt::Settings s = nolt::settings();
    if (!settings_file.empty()) {
        auto loaded = nolt::load_settings_file(settings_file);
        if (!loaded) {
            std::cerr << loaded.error() << '\n';
            return 2;
        }
        s = std::move(*loaded);
    }
    if (!data_dir.empty()) s.local_data_dir = data_dir;
    nolt::replace_settings(std::move(s));

    Outstanding outstanding;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto request = nlohmann::json::parse(line, nullptr, false);
        if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
            print_line(nlohmann::ordered_json{{"err", "harness: a request is one JSON object with a string \"cmd\""}});
            continue;
        }
        nlohmann::json id = request.value("id", nlohmann::json());
        nolt::app::IpcMessage message{nolt::app::invoke_key(), request["cmd"].get<std::string>(),
                                      request.value("args", nlohmann::json::object()), "nolt://localhost", "main"};
        {
            std::lock_guard lock(outstanding.mutex);
            ++outstanding.in_flight;
        }
        nolt::app::handle_ipc_message(std::move(message), [&outstanding, id](nolt::Result<nlohmann::ordered_json> answer) {
            nlohmann::ordered_json out = nlohmann::ordered_json::object();
            if (!id.is_null()) out["id"] = id;
            if (answer) {
                out["ok"] = std::move(*answer);
            } else {
                out["err"] = answer.error();
            }
            print_line(out);
            std::lock_guard lock(outstanding.mutex);
            if (--outstanding.in_flight == 0) outstanding.done.notify_all();
        });
    }
    std::unique_lock lock(outstanding.mutex);
    outstanding.done.wait(lock, [&] { return outstanding.in_flight == 0; });
    std::cout << std::flush;
    std::_Exit(0);
}
