#pragma once
// Writers for the two Windows picture formats make_art produces. Small and
// written out by hand so that every header field is exactly what we want.

#include <cstdint>
#include <vector>

namespace art {

// An opaque picture: rows top to bottom, three bytes (R, G, B) per pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Uncompressed 24-bit BMP with a BITMAPINFOHEADER, rows bottom-up and padded
// to four bytes.
std::vector<std::uint8_t> encodeBmp24(const RgbImage& image);

// A .ico holding this one picture as a 32-bit BGRA bitmap, every pixel
// opaque, with an all-clear AND mask. Width and height must be 1..255.
std::vector<std::uint8_t> encodeIco32(const RgbImage& image);

}  // namespace art
