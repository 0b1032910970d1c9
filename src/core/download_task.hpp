// One planned game file: where it goes, where it comes from, what it must be.
#pragma once
#include <cstdint>
#include <string>

namespace nolt {

struct DownloadTask {
    std::string path;  // relative to the game root
    std::string url;   // the only address the file may come from
    std::string sha1;  // 40 lower-case hex digits
    std::uint64_t size = 0;
};

}  // namespace nolt
