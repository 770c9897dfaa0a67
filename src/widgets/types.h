#pragma once
// Small value types shared by every control of the layer.
#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;

namespace widgets {

// A colour as the form data stores it: 0x00BBGGRR (red in the low byte).
using Color = std::int32_t;

constexpr Color clDefault = -1;  // the toolkit's own colour for that kind of control
constexpr Color clBlack = 0x000000;
constexpr Color clMaroon = 0x000080;
constexpr Color clRed = 0x0000FF;
constexpr Color clBlue = 0xFF0000;
constexpr Color clPurple = 0x800080;
constexpr Color clFuchsia = 0xFF00FF;
constexpr Color clWhite = 0xFFFFFF;

constexpr int redOf(Color c) { return c & 0xFF; }
constexpr int greenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr int blueOf(Color c) { return (c >> 16) & 0xFF; }
constexpr Color rgb(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

// A font as the form data gives it. A negative height is the character height
// in pixels without internal leading (the em size); a positive one is in points;
// 0 leaves the toolkit's default size.
struct Font {
  std::string name;  // empty: the toolkit's default family
  int height{0};
  Color color{clBlack};
  bool bold{false};

  bool operator==(const Font&) const = default;
};

// A picture that can be painted at any scale: paint draws it into cr, whose device
// space is the picture's pixels at that scale; width and height are its size at 1.
struct PictureDrawing {
  void (*paint)(cairo_t* cr, double scale){nullptr};
  int width{0}, height{0};
};

// Pixel size of the em square for a font height, at the 96 dots per inch that the
// layout was designed on.
int fontPixelSize(const Font& font);

}  // namespace widgets
