// UTF-8 text rules of the Java runtime: process output and path texts shown
// to the player, and the line splitting that the version checks share.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::java_runtime {

bool is_valid_utf8(std::string_view bytes);
// Every invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// The first `count` Unicode scalar values of valid UTF-8 text.
std::string first_scalars(std::string_view text, std::size_t count);
// Lines split at '\n', one trailing '\r' dropped from each.
std::vector<std::string_view> split_lines(std::string_view text);
// A path as UTF-8 text for the status record.
std::string path_text(const std::filesystem::path& path);
// `pattern` with each "{}" replaced by the next of `values`, in order.
std::string fill_template(std::string_view pattern, std::initializer_list<std::string_view> values);
// A-Z turned into a-z, every other byte unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace nolt::java_runtime
