// The line splitting that the runtime's version checks share.
#pragma once
#include <string_view>
#include <vector>

namespace nolt::java_runtime {

// Lines split at '\n', one trailing '\r' dropped from each.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace nolt::java_runtime
