// PNG images made at run time for tests: RGBA, 8 bits per channel, the image
// data in stored (uncompressed) deflate blocks. Every decoder reads them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace nolt::testing {

using Rgba = std::array<std::uint8_t, 4>;

// A `width` × `height` PNG whose pixel at (x, y) is `pixel(x, y)`.
std::string make_png(std::uint32_t width, std::uint32_t height, const std::function<Rgba(std::uint32_t, std::uint32_t)>& pixel);
// A skin-shaped picture: each 8 × 8 square in a colour of its own, opaque.
std::string make_skin_png(std::uint32_t height = 64);

}  // namespace nolt::testing
