/*
 * Turns an RgbImage into the bytes of a BMP file or of a one-picture ICO file, each field written
 * little-endian by LittleEndianWriter into a growing vector. Both encoders first refuse a picture
 * whose byte count disagrees with its sides. They then write headers sized from the picture, and
 * then the pixel rows from the last row up, with R and B swapped. writeInfoHeader fills the shared
 * 40-byte header for both formats, and the ICO passes it a doubled height.
 */
#include "image_files.h"

#include <cstddef>
#include <stdexcept>

namespace art {
namespace {

// Appends to a vector it does not own, which must outlive it; each value goes low byte first, so
// u32(0x12345678) appends 78 56 34 12.
class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v & 0xffu)); }
  void u16(unsigned v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(std::uint32_t v) {
    u16(v & 0xffffu);
    u16(v >> 16);
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

 private:
  std::vector<std::uint8_t>& out_;
};

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kIconDirSize = 6;
constexpr std::uint32_t kIconEntrySize = 16;

// Rounds up to a multiple of four: 378 bytes (126 pixels of three) become 380.
std::uint32_t paddedRowBytes(std::uint32_t bytes) { return (bytes + 3u) & ~3u; }

// Throws before any byte is written, so the encoders never read past rgb; an empty picture is
// refused too.
void checkImage(const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3u) {
    throw std::invalid_argument("picture size does not match its pixel data");
  }
}

void writeInfoHeader(LittleEndianWriter& w, std::int32_t width, std::int32_t height,
                     unsigned bitsPerPixel, std::uint32_t imageBytes) {
  w.u32(kInfoHeaderSize);
  w.i32(width);
  w.i32(height);  // positive: rows are stored bottom-up
  w.u16(1);       // planes
  w.u16(bitsPerPixel);
  w.u32(0);       // BI_RGB, no compression
  w.u32(imageBytes);
  w.i32(2835);    // 72 dpi, in pixels per metre
  w.i32(2835);
  w.u32(0);       // colours used: none, no palette
  w.u32(0);       // important colours
}

}  // namespace

std::vector<std::uint8_t> encodeBmp24(const RgbImage& image) {
  checkImage(image);
  const auto width = static_cast<std::uint32_t>(image.width);
  const auto height = static_cast<std::uint32_t>(image.height);
  const std::uint32_t rowBytes = paddedRowBytes(width * 3u);
  // For a picture 126 pixels square: 380 × 126 = 47880 pixel bytes after a 54-byte header, 47934
  // bytes in all.
  const std::uint32_t pixelBytes = rowBytes * height;
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

  std::vector<std::uint8_t> out;
  out.reserve(offset + pixelBytes);
  LittleEndianWriter w(out);
  w.u8('B');
  w.u8('M');
  w.u32(offset + pixelBytes);
  w.u32(0);  // two reserved words
  w.u32(offset);
  writeInfoHeader(w, image.width, image.height, 24, pixelBytes);

  // Counts y down from height − 1 to 0 without wrapping below zero, so the file gets the bottom
  // row first, each pixel as B, G, R.
  for (std::uint32_t y = height; y-- > 0;) {
    const std::uint8_t* row = image.rgb.data() + static_cast<std::size_t>(y) * width * 3u;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * 3u;
      w.u8(p[2]);
      w.u8(p[1]);
      w.u8(p[0]);
    }
    w.zeros(rowBytes - width * 3u);
  }
  return out;
}

std::vector<std::uint8_t> encodeIco32(const RgbImage& image) {
  checkImage(image);
  if (image.width > 255 || image.height > 255) {
    // 256 would be stored as 0 in the directory; we never need it.
    throw std::invalid_argument("icon pictures are limited to 255 pixels here");
  }
  const auto width = static_cast<std::uint32_t>(image.width);
  const auto height = static_cast<std::uint32_t>(image.height);
  // Four bytes a pixel keep each colour row a multiple of four, so only the one-bit mask rows need
  // padding: 126 pixels take 16 mask bytes a row, 2016 in all, beside 63504 colour bytes.
  const std::uint32_t colourBytes = width * 4u * height;
  const std::uint32_t maskRowBytes = paddedRowBytes((width + 7u) / 8u);
  const std::uint32_t maskBytes = maskRowBytes * height;
  const std::uint32_t bitmapBytes = kInfoHeaderSize + colourBytes + maskBytes;

  std::vector<std::uint8_t> out;
  out.reserve(kIconDirSize + kIconEntrySize + bitmapBytes);
  LittleEndianWriter w(out);

  // ICONDIR
  w.u16(0);  // reserved
  w.u16(1);  // type: icon
  w.u16(1);  // one image
  // ICONDIRENTRY
  w.u8(width);
  w.u8(height);
  w.u8(0);   // no palette
  w.u8(0);   // reserved
  w.u16(1);  // planes
  w.u16(32);
  w.u32(bitmapBytes);
  // The bitmap starts right after the 6-byte directory and its single 16-byte entry, at byte 22.
  w.u32(kIconDirSize + kIconEntrySize);

  // The bitmap's height counts the colour rows and the mask rows together.
  writeInfoHeader(w, image.width, image.height * 2, 32, colourBytes + maskBytes);
  for (std::uint32_t y = height; y-- > 0;) {
    const std::uint8_t* row = image.rgb.data() + static_cast<std::size_t>(y) * width * 3u;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * 3u;
      w.u8(p[2]);
      w.u8(p[1]);
      w.u8(p[0]);
      w.u8(0xff);
    }
  }
  // AND mask: all bits clear, so the colour bitmap shows everywhere.
  w.zeros(maskBytes);
  return out;
}

}  // namespace art
