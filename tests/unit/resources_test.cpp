// The embedded pictures are checked by decoding them the way the program
// does (gdk-pixbuf) and by reading the header fields other tools rely on.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

struct PixbufDeleter {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

Pixbuf decode(resources::Blob blob) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, blob.data, blob.size, &error) != FALSE;
  // close() must run even after a failed write, or the loader complains.
  ok = (gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) != FALSE) && ok;
  if (error != nullptr) {
    ADD_FAILURE() << "gdk-pixbuf: " << error->message;
    g_error_free(error);
  }
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return Pixbuf(pixbuf);
}

const guchar* pixelAt(GdkPixbuf* pb, int x, int y) {
  return gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
         x * gdk_pixbuf_get_n_channels(pb);
}

Rgb rgbAt(GdkPixbuf* pb, int x, int y) {
  const guchar* p = pixelAt(pb, x, y);
  return {p[0], p[1], p[2]};
}

std::uint32_t le16(const resources::Blob& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.data[at] | (b.data[at + 1] << 8));
}
std::uint32_t le32(const resources::Blob& b, std::size_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}
std::int32_t les32(const resources::Blob& b, std::size_t at) {
  return static_cast<std::int32_t>(le32(b, at));
}

// ---------------------------------------------------------------------------
// Diagram
// ---------------------------------------------------------------------------

constexpr Rgb kNavy{0, 32, 64};
constexpr Rgb kPurple{170, 16, 170};
constexpr Rgb kBand{90, 123, 118};
constexpr Rgb kFoot{221, 255, 196};
constexpr Rgb kCrimson{157, 12, 80};
constexpr Rgb kBar{194, 228, 180};
constexpr Rgb kKnob{218, 245, 191};
constexpr Rgb kCrossing{208, 205, 172};

class DiagramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pixbuf_ = decode(resources::diagramPng()).release(); }
  static void TearDownTestSuite() {
    if (pixbuf_ != nullptr) g_object_unref(pixbuf_);
    pixbuf_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(pixbuf_, nullptr) << "diagram does not decode"; }
  static GdkPixbuf* pixbuf_;
};
GdkPixbuf* DiagramTest::pixbuf_ = nullptr;

TEST_F(DiagramTest, IsAnOpaque580By500Png) {
  const resources::Blob blob = resources::diagramPng();
  ASSERT_GT(blob.size, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data), 8),
            std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf_), 580);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf_), 500);
  EXPECT_FALSE(gdk_pixbuf_get_has_alpha(pixbuf_));
}

TEST_F(DiagramTest, RegionsHaveTheirColoursUpToTheirExactEdges) {
  struct Sample {
    int x, y;
    Rgb colour;
    const char* what;
  };
  const Sample samples[] = {
      // Navy field and its corners just inside the frame.
      {5, 4, kNavy, "navy, top-left inner corner"},
      {575, 4, kNavy, "navy, top-right inner corner"},
      {5, 493, kNavy, "navy, bottom-left inner corner"},
      {575, 493, kNavy, "navy, bottom-right inner corner"},
      {60, 450, kNavy, "navy field"},
      // Frame: left 5 (x 0-4), top 4 (y 0-3), right 4 (x 576-579), bottom 6 (y 494-499).
      {0, 250, kPurple, "left frame, outer column"},
      {4, 250, kPurple, "left frame, inner column"},
      {5, 250, kNavy, "first column inside the left frame"},
      {300, 0, kPurple, "top frame, outer row"},
      {300, 3, kPurple, "top frame, inner row"},
      {300, 4, kNavy, "first row inside the top frame"},
      {576, 250, kPurple, "right frame, inner column"},
      {579, 250, kPurple, "right frame, outer column"},
      {575, 250, kNavy, "last column inside the right frame"},
      {100, 494, kPurple, "bottom frame, inner row"},
      {100, 499, kPurple, "bottom frame, outer row"},
      {100, 493, kNavy, "last row inside the bottom frame"},
      {0, 0, kPurple, "frame corner"},
      {579, 499, kPurple, "frame corner"},
      // Band: x 181-399 from y 29 to the bottom frame.
      {181, 40, kBand, "band, left column"},
      {180, 40, kNavy, "left of the band"},
      {399, 40, kBand, "band, right column"},
      {400, 40, kNavy, "right of the band"},
      {250, 29, kBand, "band, top row"},
      {250, 28, kNavy, "above the band"},
      {181, 493, kBand, "band, bottom-left"},
      {181, 494, kPurple, "bottom frame under the band"},
      {180, 450, kNavy, "beside the band, low"},
      {400, 450, kNavy, "beside the band, low"},
      // Foot box: x 219-360, y 411-493.
      {219, 411, kFoot, "foot box, top-left"},
      {360, 411, kFoot, "foot box, top-right"},
      {219, 493, kFoot, "foot box, bottom-left"},
      {360, 493, kFoot, "foot box, bottom-right"},
      {218, 450, kBand, "band left of the foot box"},
      {361, 450, kBand, "band right of the foot box"},
      {250, 410, kBand, "band above the foot box"},
      {250, 494, kPurple, "bottom frame under the foot box"},
      // Bar: x 286-295, ending on row 410 just above the foot box.
      {286, 300, kBar, "bar, left column"},
      {295, 300, kBar, "bar, right column"},
      {285, 300, kBand, "left of the bar"},
      {296, 300, kBand, "right of the bar"},
      {286, 410, kBar, "bar, last row"},
      {295, 410, kBar, "bar, last row"},
      {290, 410, kBar, "bar, last row"},
      {290, 411, kFoot, "foot box under the bar"},
      {290, 150, kBar, "bar between top stroke and diagonal"},
      // Knob on the top stroke, and the crossings with the lower strokes.
      {290, 116, kKnob, "knob centre"},
      {291, 117, kKnob, "knob centre"},
      {290, 217, kCrossing, "bar over the diagonal"},
      {290, 337, kCrossing, "bar over the bottom stroke"},
      // The Z's corners themselves.
      {101, 97, kCrimson, "Z, first corner"},
      {488, 137, kCrimson, "Z, second corner"},
      {101, 294, kCrimson, "Z, third corner"},
      {487, 382, kCrimson, "Z, last corner"},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(rgbAt(pixbuf_, s.x, s.y), s.colour) << s.what << " at (" << s.x << ", " << s.y << ")";
  }
}

// Each stroke is 11 pixels wide: solid crimson within 4 rows of its centre
// line, untouched background 8 rows away (the diagonal's slope brings that
// to just under 7 pixels across the line). Sampled away from the bar.
TEST_F(DiagramTest, ZStrokesRunBetweenTheirCornersAtFullWidth) {
  struct Stroke {
    double x0, y0, x1, y1;
    const char* name;
  };
  const Stroke strokes[] = {
      {101, 97, 488, 137, "top stroke"},
      {488, 137, 101, 294, "diagonal"},
      {101, 294, 487, 382, "bottom stroke"},
  };
  const struct {
    int x;
    Rgb background;
  } columns[] = {{140, kNavy}, {230, kBand}, {350, kBand}, {440, kNavy}};

  for (const Stroke& s : strokes) {
    for (const auto& c : columns) {
      // The centre line joins the corners' pixel centres; take the row whose
      // centre is nearest to it in this column.
      const double t = (c.x - s.x0) / (s.x1 - s.x0);
      const int y = static_cast<int>(std::floor(s.y0 + 0.5 + t * (s.y1 - s.y0)));
      for (int dy : {-4, 0, 4}) {
        EXPECT_EQ(rgbAt(pixbuf_, c.x, y + dy), kCrimson)
            << s.name << " at (" << c.x << ", " << y + dy << ")";
      }
      for (int dy : {-8, 8}) {
        EXPECT_EQ(rgbAt(pixbuf_, c.x, y + dy), c.background)
            << "beside the " << s.name << " at (" << c.x << ", " << y + dy << ")";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Logo (BMP) and icon (ICO)
// ---------------------------------------------------------------------------

constexpr int kLogoSize = 126;
constexpr Rgb kWhite{255, 255, 255};

TEST(LogoBmpTest, HeaderDescribesAnUncompressed24BitBottomUpPicture) {
  const resources::Blob b = resources::logoBmp();
  ASSERT_GE(b.size, 54u);
  EXPECT_EQ(b.data[0], 'B');
  EXPECT_EQ(b.data[1], 'M');
  EXPECT_EQ(le32(b, 2), b.size) << "file size field";
  EXPECT_EQ(le32(b, 10), 54u) << "pixel data offset";
  EXPECT_EQ(le32(b, 14), 40u) << "BITMAPINFOHEADER size";
  EXPECT_EQ(les32(b, 18), kLogoSize);
  EXPECT_EQ(les32(b, 22), kLogoSize) << "positive height: rows stored bottom-up";
  EXPECT_EQ(le16(b, 26), 1u) << "planes";
  EXPECT_EQ(le16(b, 28), 24u) << "bits per pixel";
  EXPECT_EQ(le32(b, 30), 0u) << "compression";
  // 126 * 3 = 378 bytes a row, padded to 380.
  EXPECT_EQ(b.size, 54u + 380u * kLogoSize);
  for (int row = 0; row < kLogoSize; ++row) {
    const std::size_t pad = 54u + 380u * row + 378u;
    EXPECT_EQ(b.data[pad], 0) << "padding of row " << row;
    EXPECT_EQ(b.data[pad + 1], 0) << "padding of row " << row;
  }
}

TEST(LogoBmpTest, DecodesAsAnOpaqueTileOnWhite) {
  Pixbuf logo = decode(resources::logoBmp());
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(logo.get()), kLogoSize);
  EXPECT_EQ(gdk_pixbuf_get_height(logo.get()), kLogoSize);
  EXPECT_FALSE(gdk_pixbuf_get_has_alpha(logo.get()));

  // Outside the tile (the top and left corners are clear of its shadow).
  EXPECT_EQ(rgbAt(logo.get(), 0, 0), kWhite);
  EXPECT_EQ(rgbAt(logo.get(), 125, 0), kWhite);
  EXPECT_EQ(rgbAt(logo.get(), 0, 125), kWhite);
  EXPECT_EQ(rgbAt(logo.get(), 61, 1), kWhite);

  // The tile's deep blue appears at its left edge and in the name strip along
  // its bottom, and not in the upper part: a picture stored upside down or
  // mirrored fails here.
  constexpr Rgb kInk{28, 52, 104};
  EXPECT_EQ(rgbAt(logo.get(), 5, 61), kInk) << "left border";
  EXPECT_EQ(rgbAt(logo.get(), 24, 96), kInk) << "name strip";
  EXPECT_NE(rgbAt(logo.get(), 24, 26), kInk) << "map area";
  EXPECT_NE(rgbAt(logo.get(), 116, 61), kWhite) << "right border";

  // The shadow falls to the lower right, darker than the white around it.
  const Rgb shadow = rgbAt(logo.get(), 119, 100);
  EXPECT_LT(shadow.r, 250) << "shadow right of the tile";
  EXPECT_EQ(rgbAt(logo.get(), 1, 100), kWhite) << "no shadow to the left";
}

TEST(IconIcoTest, HeaderHoldsOne126Pixel32BitImage) {
  const resources::Blob b = resources::iconIco();
  ASSERT_GE(b.size, 22u + 40u);
  // ICONDIR
  EXPECT_EQ(le16(b, 0), 0u);
  EXPECT_EQ(le16(b, 2), 1u) << "type: icon";
  EXPECT_EQ(le16(b, 4), 1u) << "image count";
  // ICONDIRENTRY
  EXPECT_EQ(b.data[6], kLogoSize) << "width";
  EXPECT_EQ(b.data[7], kLogoSize) << "height";
  EXPECT_EQ(b.data[8], 0) << "palette size";
  EXPECT_EQ(le16(b, 10), 1u) << "planes";
  EXPECT_EQ(le16(b, 12), 32u) << "bit count";
  const std::uint32_t bytes = le32(b, 14);
  const std::uint32_t offset = le32(b, 18);
  EXPECT_EQ(offset, 22u);
  EXPECT_EQ(offset + bytes, b.size);
  // BITMAPINFOHEADER: height counts the colour rows and the mask rows.
  EXPECT_EQ(le32(b, 22), 40u);
  EXPECT_EQ(les32(b, 26), kLogoSize);
  EXPECT_EQ(les32(b, 30), 2 * kLogoSize);
  EXPECT_EQ(le16(b, 34), 1u) << "planes";
  EXPECT_EQ(le16(b, 36), 32u) << "bits per pixel";
  EXPECT_EQ(le32(b, 38), 0u) << "compression";
}

TEST(IconIcoTest, EveryPixelIsOpaqueAndTheMaskIsClear) {
  const resources::Blob b = resources::iconIco();
  constexpr std::size_t colourStart = 22 + 40;
  constexpr std::size_t colourBytes = 4u * kLogoSize * kLogoSize;
  constexpr std::size_t maskRowBytes = 16;  // 126 bits -> 16 bytes, already a multiple of 4
  ASSERT_EQ(b.size, colourStart + colourBytes + maskRowBytes * kLogoSize);

  std::size_t translucent = 0;
  for (std::size_t i = colourStart + 3; i < colourStart + colourBytes; i += 4) {
    if (b.data[i] != 0xff) ++translucent;
  }
  EXPECT_EQ(translucent, 0u) << "pixels with alpha below 255";

  std::size_t maskSet = 0;
  for (std::size_t i = colourStart + colourBytes; i < b.size; ++i) {
    if (b.data[i] != 0) ++maskSet;
  }
  EXPECT_EQ(maskSet, 0u) << "non-zero AND mask bytes";
}

TEST(IconIcoTest, DecodesToTheSamePictureAsTheLogo) {
  Pixbuf icon = decode(resources::iconIco());
  Pixbuf logo = decode(resources::logoBmp());
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(logo, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_width(icon.get()), kLogoSize);
  ASSERT_EQ(gdk_pixbuf_get_height(icon.get()), kLogoSize);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(icon.get()));

  int mismatches = 0;
  int translucent = 0;
  for (int y = 0; y < kLogoSize; ++y) {
    for (int x = 0; x < kLogoSize; ++x) {
      if (pixelAt(icon.get(), x, y)[3] != 255) ++translucent;
      if (rgbAt(icon.get(), x, y) != rgbAt(logo.get(), x, y) && mismatches++ < 5) {
        ADD_FAILURE() << "icon differs from logo at (" << x << ", " << y << "): "
                      << rgbAt(icon.get(), x, y) << " vs " << rgbAt(logo.get(), x, y);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(translucent, 0);
}

}  // namespace
