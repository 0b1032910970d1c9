// What the fuzz targets share: the abort that libFuzzer reports as a finding.
#pragma once
#include <cstdlib>

namespace nolt::fuzz {

inline void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace nolt::fuzz
