// Reading a stored file whole, under a byte cap.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace nolt {

// The whole content of a plain file of at most `max_bytes` bytes. A larger file
// is an error ("Plik jest zbyt duży."), never a truncation; an absent file is
// "Plik nie istnieje.".
Result<std::string> read_capped_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace nolt
