/*
 * Cuts text into views of the caller's buffer, which must outlive them; empty text gives one empty
 * line, and a final newline leaves an empty last line.
 */
#include "java_runtime/text_lines.hpp"

namespace nolt::java_runtime {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

}  // namespace nolt::java_runtime
