// Plain files and directories: the core never reads, writes or creates
// through a link or special entry in its data folders.
#pragma once
#include "core/result.hpp"
#include "platform/file_system.hpp"

#include <filesystem>

namespace nolt {

inline constexpr const char* kSpecialEntryMessage = "Odrzucono plik specjalny lub dowiązanie w katalogu NOLT.";
inline constexpr const char* kNotPlainDirectoryMessage =
    "Nieprawidłowy katalog lub dowiązanie. Wybierz zwykły katalog danych NOLT.";

// False when nothing is there (a missing parent counts), true for a regular
// file; a folder, link or other special entry fails with kSpecialEntryMessage.
Result<bool> check_plain_file_or_absent(const std::filesystem::path& path);
// The same for the entry `name` of the open folder `dir`.
Result<bool> check_plain_file_or_absent(const platform::Fd& dir, const std::filesystem::path& name);

// Makes sure `path` is a directory that is not a link, creating it and its
// missing parents (parents first). A folder made concurrently by someone else
// is accepted.
Result<void> ensure_plain_directory(const std::filesystem::path& path);

}  // namespace nolt
