// A scratch folder for one test, removed with everything in it afterwards.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace nolt::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

    // Writes a file, making its folders.
    std::filesystem::path write(std::string_view relative, std::string_view content) const;
    // Makes a FIFO (named pipe) at `relative`.
    std::filesystem::path make_fifo(std::string_view relative) const;
    // Names of the entries directly inside `relative`, sorted.
    std::string listing(std::string_view relative = "") const;

private:
    std::filesystem::path path_;
};

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Writes `bytes` to `path`, making its folders; throws when it cannot.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace nolt::testing
