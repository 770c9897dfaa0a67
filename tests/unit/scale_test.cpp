// The whole form at a scale: the command line that asks for it, where the window
// goes on a monitor, and the drawings made again at the scaled size.
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "resources/art.h"
#include "resources/resources.h"
#include "widgets/canvas.h"
#include "widgets/image.h"
#include "widgets/scale.h"

using namespace widgets;

namespace {

TEST(CommandLineTest, AcceptsTheDisplayOptionsAndRefusesAnythingElse) {
  using Outcome = ParsedCommandLine::Outcome;
  struct Case {
    std::vector<std::string> arguments;
    Outcome outcome;
    bool fullScreen, highContrast;
    std::string error;
    bool touch = false;
  };
  const Case cases[] = {
      {{}, Outcome::Run, false, false, ""},
      {{"--plein-ecran"}, Outcome::Run, true, false, ""},
      {{"--contraste"}, Outcome::Run, false, true, ""},
      {{"--contraste", "--plein-ecran"}, Outcome::Run, true, true, ""},
      {{"--tactile"}, Outcome::Run, false, false, "", true},
      {{"--tactile", "--contraste"}, Outcome::Run, false, true, "", true},
      {{"--tactile=oui"}, Outcome::Refused, false, false, "option inconnue : --tactile=oui"},
      {{"--help"}, Outcome::Help, false, false, ""},
      {{"-h", "--plein-ecran"}, Outcome::Help, true, false, ""},
      {{"--plein-écran"}, Outcome::Refused, false, false, "option inconnue : --plein-écran"},
      {{"--plein-ecran=1"}, Outcome::Refused, false, false, "option inconnue : --plein-ecran=1"},
      {{"--help", "-x"}, Outcome::Refused, false, false, "option inconnue : -x"},
      {{"Léa"}, Outcome::Refused, false, false, "argument inattendu : Léa"},
      {{""}, Outcome::Refused, false, false, "argument inattendu : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedCommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.outcome, c.outcome);
    EXPECT_EQ(parsed.error, c.error);
    if (c.outcome != Outcome::Refused) {
      EXPECT_EQ(parsed.options.fullScreen, c.fullScreen);
      EXPECT_EQ(parsed.options.highContrast, c.highContrast);
      EXPECT_EQ(parsed.options.touch, c.touch);
    }
  }
}

TEST(CommandLineTest, HelpNamesEveryOptionInFrench) {
  const std::string help = usageText("zedix");
  EXPECT_EQ(help.rfind("Utilisation : zedix", 0), 0u);
  EXPECT_NE(help.find("--plein-ecran"), std::string::npos);
  EXPECT_NE(help.find("--contraste"), std::string::npos);
  EXPECT_NE(help.find("--tactile"), std::string::npos);
  EXPECT_NE(help.find("--help"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

constexpr int kFormWidth = 779, kFormHeight = 668;

bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

TEST(PlacementTest, TheFormShrinksOnlyWhereItDoesNotFitAndThenStaysInsideTheWorkArea) {
  struct Case {
    Rect area;
    double scale;
  };
  const Case cases[] = {
      {{0, 0, 1366, 768}, 1.0},
      {{0, 0, 3840, 2160}, 1.0},
      {{0, 0, 779, 668}, 1.0},                        // exactly its size
      {{0, 0, 1024, 600}, 600.0 / 668},               // a netbook
      {{0, 27, 1024, 573}, 573.0 / 668},              // and a panel along its top
      {{1920, 0, 700, 1080}, 700.0 / 779},            // a narrow second monitor
      {{0, 0, 800, 480}, 480.0 / 668},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height);
    const Placement p = placeInWorkArea(kFormWidth, kFormHeight, c.area);
    EXPECT_DOUBLE_EQ(p.scale, c.scale);
    if (c.scale == 1.0) {
      EXPECT_TRUE(p.centredByToolkit);  // today's window, placed as today
      EXPECT_EQ(p.window.width, kFormWidth);
      EXPECT_EQ(p.window.height, kFormHeight);
      continue;
    }
    EXPECT_FALSE(p.centredByToolkit);
    EXPECT_TRUE(inside(p.window, c.area));
    // The form's peers are sized by the scaled edges: the window holds them exactly.
    setFormScale(p.scale);
    EXPECT_EQ(scaledCoordinate(kFormWidth), p.window.width);
    EXPECT_EQ(scaledCoordinate(kFormHeight), p.window.height);
    setFormScale(1.0);
    // One side fills the area: no larger factor would fit.
    EXPECT_TRUE(p.window.width == c.area.width || p.window.height == c.area.height);
  }
}

TEST(PlacementTest, FullScreenCoversTheMonitorWithTheLargestFormCentred) {
  const Rect monitors[] = {{0, 0, 1024, 600}, {0, 0, 1366, 768}, {0, 0, 1920, 1080}, {0, 0, 3840, 2160},
                           {1920, 0, 1280, 1024}};
  for (const Rect& m : monitors) {
    SCOPED_TRACE(testing::Message() << m.width << "x" << m.height);
    const Placement p = placeFullScreen(kFormWidth, kFormHeight, m);
    EXPECT_EQ(p.window, m);
    EXPECT_FALSE(p.centredByToolkit);
    EXPECT_DOUBLE_EQ(p.scale, std::min(double(m.width) / kFormWidth, double(m.height) / kFormHeight));
    setFormScale(p.scale);
    const int w = scaledCoordinate(kFormWidth), h = scaledCoordinate(kFormHeight);
    setFormScale(1.0);
    EXPECT_LE(w, m.width);
    EXPECT_LE(h, m.height);
    EXPECT_LE(std::abs((m.width - w) - 2 * p.formX), 1);  // equal margins
    EXPECT_LE(std::abs((m.height - h) - 2 * p.formY), 1);
    EXPECT_TRUE(p.formX == 0 || p.formY == 0);
  }
}

class ScaledTest : public ::testing::Test {
 protected:
  void TearDown() override { setFormScale(1.0); }
};

// The shown image of a canvas, as the screen gets it.
Color shownPixel(const Canvas& canvas, int x, int y) {
  cairo_surface_t* s = canvas.shownSurface();
  std::uint32_t value;
  std::memcpy(&value, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4,
              sizeof value);
  return rgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

struct Ink {
  int top{-1}, bottom{-1};
  int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

// Rows that hold a dark pixel of the shown image.
Ink inkRows(const Canvas& canvas, int width, int height) {
  Ink ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (redOf(shownPixel(canvas, x, y)) < 128) {
        if (ink.top < 0) ink.top = y;
        ink.bottom = y;
        break;
      }
  return ink;
}

void drawGaugeLike(Canvas& canvas) {
  canvas.pen.color = clRed;
  canvas.pen.width = 1;
  canvas.brush.color = clWhite;
  canvas.rectangle(0, 0, 60, 50);
  canvas.brush.style = Brush::Style::Clear;
  canvas.font = Font{"Arial", 48, clBlack, true};
  canvas.textOut(4, 2, "42");
}

TEST_F(ScaledTest, ACanvasDrawsAgainAtTheScaleWithTextLaidOutAtTheScaledSize) {
  Canvas plain(60, 80, clWhite);
  drawGaugeLike(plain);
  const Ink one = inkRows(plain, 60, 80);

  setFormScale(2.0);
  Canvas scaled(60, 80, clWhite, 120, 160);
  drawGaugeLike(scaled);
  // What the program reads back stays in the canvas's own pixels.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(scaled.pixel(x, y), plain.pixel(x, y)) << x << "," << y;

  cairo_surface_t* shown = scaled.shownSurface();
  ASSERT_NE(shown, scaled.surface());
  EXPECT_EQ(cairo_image_surface_get_width(shown), 120);
  EXPECT_EQ(cairo_image_surface_get_height(shown), 160);
  // A one-pixel outline is two pixels wide, its edges sharp.
  EXPECT_EQ(shownPixel(scaled, 0, 60), clRed);
  EXPECT_EQ(shownPixel(scaled, 1, 60), clRed);
  EXPECT_NE(shownPixel(scaled, 2, 60), clRed);
  EXPECT_EQ(shownPixel(scaled, 118, 60), clRed);
  EXPECT_NE(shownPixel(scaled, 117, 60), clRed);
  EXPECT_EQ(shownPixel(scaled, 130, 60), clWhite);  // beyond the rectangle, untouched
  // The figures' ink is twice as tall, give or take a pixel: laid out, not stretched.
  const Ink two = inkRows(scaled, 120, 160);
  ASSERT_GT(one.height(), 20);
  EXPECT_NEAR(two.height(), 2 * one.height(), 1);
  EXPECT_NEAR(two.top, 2 * one.top, 2);
  // Nor is it the small picture with each pixel doubled: the edges are its own.
  int own = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x)
      if (shownPixel(scaled, x, y) != plain.pixel(x / 2, y / 2)) ++own;
  EXPECT_GT(own, 100);
}

struct PixbufRef {
  GdkPixbuf* p;
  ~PixbufRef() { g_object_unref(p); }
};

TEST_F(ScaledTest, PicturesAreDrawnAtTheScaledSizeBySameCodeAsTheEmbeddedOnes) {
  Image image("Image1", nullptr);
  const resources::Blob png = resources::diagramPng();
  image.loadPicture(png.data, png.size);
  image.setDrawing({art::paintDiagramAt, art::kDiagramWidth, art::kDiagramHeight});

  {  // At 1 the embedded picture itself.
    PixbufRef shown{image.shownPicture()};
    EXPECT_EQ(shown.p, image.picture());
  }
  // The embedded picture is what the drawing code makes at 1, pixel for pixel.
  cairo_surface_t* drawn = art::drawDiagram(1.0);
  GdkPixbuf* embedded = image.picture();
  const int stride = cairo_image_surface_get_stride(drawn);
  const unsigned char* d = cairo_image_surface_get_data(drawn);
  for (int y = 0; y < art::kDiagramHeight; y += 3)
    for (int x = 0; x < art::kDiagramWidth; x += 3) {
      std::uint32_t v;
      std::memcpy(&v, d + y * stride + x * 4, 4);
      const guchar* e = gdk_pixbuf_get_pixels(embedded) + y * gdk_pixbuf_get_rowstride(embedded) +
                        x * gdk_pixbuf_get_n_channels(embedded);
      ASSERT_EQ(rgb(e[0], e[1], e[2]), rgb(int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF))) << x << "," << y;
    }
  cairo_surface_destroy(drawn);

  setFormScale(2.5);
  PixbufRef big{image.shownPicture()};
  ASSERT_EQ(gdk_pixbuf_get_width(big.p), 1450);
  ASSERT_EQ(gdk_pixbuf_get_height(big.p), 1250);
  auto at = [&](int x, int y) {
    const guchar* p = gdk_pixbuf_get_pixels(big.p) + y * gdk_pixbuf_get_rowstride(big.p) +
                      x * gdk_pixbuf_get_n_channels(big.p);
    return rgb(p[0], p[1], p[2]);
  };
  const Color navy = rgb(0, 32, 64), band = rgb(90, 123, 118), foot = rgb(221, 255, 196);
  // The band starts at column 181 of the picture: 452.5 at 2.5, a hard edge with
  // no blended column, as a stretched picture would have.
  EXPECT_EQ(at(451, 300), navy);
  EXPECT_EQ(at(453, 300), band);
  EXPECT_TRUE(at(452, 300) == navy || at(452, 300) == band);
  EXPECT_EQ(at(725, 1125), foot);  // (290, 450) of the picture
  EXPECT_EQ(at(5, 5), rgb(170, 16, 170));  // the frame
}

// The screen takes a scaled picture a band of rows at a time: each band must hold
// the very pixels of the same rows of the whole picture, at a whiteboard's scale.
TEST(ScaledPictures, PaintedInBandsTheyAreTheWholePicture) {
  struct Case {
    cairo_surface_t* (*whole)(double);
    void (*paint)(cairo_t*, double);
    double scale;
    int bandRows;
  };
  const Case cases[] = {{art::drawDiagram, art::paintDiagramAt, 3.75, 97},
                        {art::drawDiagram, art::paintDiagramAt, 2.8125, 64},
                        {art::drawLogo, art::paintLogoAt, 3.75, 50},
                        {art::drawLogo, art::paintLogoAt, 1.5, 7}};
  for (const Case& c : cases) {
    cairo_surface_t* whole = c.whole(c.scale);
    const int width = cairo_image_surface_get_width(whole), height = cairo_image_surface_get_height(whole);
    const int stride = cairo_image_surface_get_stride(whole);
    int differing = 0;
    for (int top = 0; top < height; top += c.bandRows) {
      const int rows = std::min(c.bandRows, height - top);
      cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, rows);
      cairo_surface_set_device_offset(band, 0, -top);
      cairo_t* cr = cairo_create(band);
      c.paint(cr, c.scale);
      cairo_destroy(cr);
      cairo_surface_flush(band);
      ASSERT_EQ(cairo_image_surface_get_stride(band), stride);
      for (int y = 0; y < rows; ++y)
        differing += std::memcmp(cairo_image_surface_get_data(band) + y * stride,
                                 cairo_image_surface_get_data(whole) + (top + y) * stride, width * 4) != 0;
      cairo_surface_destroy(band);
    }
    EXPECT_EQ(differing, 0) << "rows differing at scale " << c.scale;
    cairo_surface_destroy(whole);
  }
}

}  // namespace
