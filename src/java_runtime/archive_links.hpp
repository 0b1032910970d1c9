// Where a link entry of a runtime package leads among the package's names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nolt::java_runtime {

// The archive name a link leads to, with "." and ".." pieces and empty pieces
// worked out: a symbolic link's `target` is taken relative to the folder of
// `link_name`, a hard link's from the top of the archive. None for an empty
// or absolute target, or one that climbs above the top.
std::optional<std::string> link_destination(std::string_view link_name, std::string_view target, bool hard_link);

}  // namespace nolt::java_runtime
