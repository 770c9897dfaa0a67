// The program's pictures, drawn with cairo: the exercise diagram and the logo of
// the Institut Pédagogique de Valbrune (the About box, the window's icon and the
// desktop's icons). make_art draws them at build time for the embedded pictures;
// a scaled window draws them again at its own size.

#include "resources/art.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace art {

namespace {

int scaledSide(int side, double scale) { return static_cast<int>(std::lround(side * scale)); }


struct Colour {
  int r, g, b;
};

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void fillRect(cairo_t* cr, Colour c, int x, int y, int w, int h) {
  setColour(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}
// ---------------------------------------------------------------------------
// The diagram
// ---------------------------------------------------------------------------


constexpr Colour kNavy{0, 32, 64};
constexpr Colour kFramePurple{170, 16, 170};
constexpr Colour kBand{90, 123, 118};
constexpr Colour kFootBox{221, 255, 196};
constexpr Colour kZ{157, 12, 80};
constexpr Colour kBar{194, 228, 180};
constexpr Colour kKnob{218, 245, 191};
constexpr Colour kCrossing{208, 205, 172};

constexpr double kZWidth = 11.0;

// The Z's corners, in pixel coordinates; +0.5 puts the line through the
// middle of each pixel.
struct Point {
  double x, y;
};
constexpr std::array<Point, 4> kZCorners{{{101, 97}, {488, 137}, {101, 294}, {487, 382}}};

Point pixelCentre(Point p) { return {p.x + 0.5, p.y + 0.5}; }

void zPath(cairo_t* cr, std::size_t from) {
  const Point first = pixelCentre(kZCorners[from]);
  cairo_move_to(cr, first.x, first.y);
  for (std::size_t i = from + 1; i < kZCorners.size(); ++i) {
    const Point p = pixelCentre(kZCorners[i]);
    cairo_line_to(cr, p.x, p.y);
  }
}

// An opaque image of that size with paint(cr, scale) drawn on it.
cairo_surface_t* paintedImage(int width, int height, double scale, void (*paint)(cairo_t*, double)) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  paint(cr, scale);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace

// The picture is laid out in its own 580 x 500 units; at another scale the same
// strokes are drawn on a larger or smaller grid.
cairo_surface_t* drawDiagram(double scale) {
  return paintedImage(scaledSide(kDiagramWidth, scale), scaledSide(kDiagramHeight, scale), scale, paintDiagramAt);
}

void paintDiagramAt(cairo_t* cr, double scale) {
  cairo_save(cr);
  if (scale != 1.0) cairo_scale(cr, scale, scale);

  // Boxes have exact pixel edges: the edit fields are placed against them.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  fillRect(cr, kNavy, 0, 0, kDiagramWidth, kDiagramHeight);
  fillRect(cr, kFramePurple, 0, 0, 5, kDiagramHeight);                     // left
  fillRect(cr, kFramePurple, 0, 0, kDiagramWidth, 4);                      // top
  fillRect(cr, kFramePurple, 576, 0, 4, kDiagramHeight);                   // right
  fillRect(cr, kFramePurple, 0, 494, kDiagramWidth, 6);                    // bottom
  fillRect(cr, kBand, 181, 29, 399 - 181 + 1, 493 - 29 + 1);               // band
  fillRect(cr, kFootBox, 219, 411, 360 - 219 + 1, 493 - 411 + 1);          // foot box

  // The Z, smooth: only its edges blend with what lies beneath.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_width(cr, kZWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColour(cr, kZ);
  zPath(cr, 0);
  cairo_stroke(cr);

  // The bar hangs from the top stroke down to the foot box.
  constexpr int barLeft = 286;
  constexpr int barWidth = 10;
  constexpr int barBottom = 411;  // first row below the bar
  const double barCentreX = barLeft + barWidth / 2.0;
  const Point a = pixelCentre(kZCorners[0]);
  const Point b = pixelCentre(kZCorners[1]);
  const double knobY = a.y + (b.y - a.y) * (barCentreX - a.x) / (b.x - a.x);
  const int barTop = static_cast<int>(std::floor(knobY));

  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  fillRect(cr, kBar, barLeft, barTop, barWidth, barBottom - barTop);

  // Where the bar passes over the diagonal and the bottom stroke it takes a
  // mixed colour, as if the two were seen through each other.
  cairo_save(cr);
  cairo_rectangle(cr, barLeft, barTop, barWidth, barBottom - barTop);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  setColour(cr, kCrossing);
  zPath(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);

  // The knob sits on the top stroke and covers it across the bar.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  setColour(cr, kKnob);
  cairo_arc(cr, barCentreX, knobY, 8.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

// ---------------------------------------------------------------------------
// The logo
// ---------------------------------------------------------------------------


constexpr Colour kInk{28, 52, 104};        // deep blue of the lettering and border
constexpr Colour kPaper{252, 250, 242};
constexpr Colour kGrid{196, 214, 234};
constexpr Colour kLand{204, 231, 188};
constexpr Colour kCoast{56, 112, 66};
constexpr Colour kRiver{92, 150, 214};
constexpr Colour kTown{206, 40, 52};
constexpr Colour kWhite{255, 255, 255};

constexpr double kTileX = 5, kTileY = 5, kTileSize = 112, kTileRadius = 14;
constexpr double kBandTop = 93;  // where the name strip starts

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void tilePath(cairo_t* cr) { roundedRect(cr, kTileX, kTileY, kTileSize, kTileSize, kTileRadius); }

// Three box blur passes over an A8 surface come close to a Gaussian blur.
void blurAlpha(cairo_surface_t* surface, int radius) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));

  auto pass = [&](int count, int length, auto at) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < length; ++j) line[j] = *at(i, j);
      for (int j = 0; j < length; ++j) {
        int sum = 0;
        for (int k = -radius; k <= radius; ++k) sum += line[std::clamp(j + k, 0, length - 1)];
        *at(i, j) = static_cast<unsigned char>(sum / (2 * radius + 1));
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(h, w, [&](int y, int x) { return data + y * stride + x; });
    pass(w, h, [&](int x, int y) { return data + y * stride + x; });
  }
  cairo_surface_mark_dirty(surface);
}

// The blur works on pixels, so the shadow is drawn at `scale` pixels to the
// logo's unit and laid back onto cr's logo units.
void drawShadow(cairo_t* cr, double scale) {
  const int size = static_cast<int>(std::ceil(kLogoSize * scale));
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
  cairo_t* mc = cairo_create(mask);
  cairo_scale(mc, scale, scale);
  cairo_translate(mc, 3, 4);
  tilePath(mc);
  cairo_fill(mc);
  cairo_destroy(mc);
  blurAlpha(mask, std::max(1, static_cast<int>(std::lround(2 * scale))));

  cairo_save(cr);
  cairo_scale(cr, 1 / scale, 1 / scale);
  if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_SVG) {
    // cairo's SVG writer loses a scaled mask's transform: hand it the shadow
    // as a finished picture instead.
    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* sc = cairo_create(shadow);
    cairo_set_source_rgba(sc, 0.1, 0.12, 0.18, 0.5);
    cairo_mask_surface(sc, mask, 0, 0);
    cairo_destroy(sc);
    cairo_set_source_surface(cr, shadow, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(shadow);
  } else {
    cairo_set_source_rgba(cr, 0.1, 0.12, 0.18, 0.5);
    cairo_mask_surface(cr, mask, 0, 0);
  }
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

// A closed smooth curve through the points (Catmull-Rom turned into Béziers).
void smoothClosedPath(cairo_t* cr, const std::vector<Point>& pts) {
  const std::size_t n = pts.size();
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p0 = pts[(i + n - 1) % n];
    const Point& p1 = pts[i];
    const Point& p2 = pts[(i + 1) % n];
    const Point& p3 = pts[(i + 2) % n];
    cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6,
                   p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
  }
  cairo_close_path(cr);
}

void drawMap(cairo_t* cr) {
  // The Valbrune district as it appears on the institute's letterhead.
  const std::vector<Point> coast{
      {28, 24}, {44, 15}, {62, 20}, {80, 13}, {100, 24}, {98, 40}, {106, 54},
      {96, 70}, {100, 84}, {78, 84},  {60, 88}, {40, 80},  {22, 82}, {18, 64},
      {26, 50}, {15, 38}};
  smoothClosedPath(cr, coast);
  setColour(cr, kLand, 0.92);
  cairo_fill_preserve(cr);
  setColour(cr, kCoast);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);

  // The river Brune, from the hills in the north down to the town.
  cairo_move_to(cr, 63, 20);
  cairo_curve_to(cr, 56, 34, 74, 48, 64, 60);
  cairo_curve_to(cr, 58, 68, 72, 72, 77, 74);
  setColour(cr, kRiver);
  cairo_set_line_width(cr, 2.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);

  // Valbrune itself.
  cairo_arc(cr, 79, 75, 3.6, 0, 2 * M_PI);
  setColour(cr, kWhite);
  cairo_fill_preserve(cr);
  cairo_arc(cr, 79, 75, 2.4, 0, 2 * M_PI);
  setColour(cr, kTown);
  cairo_fill(cr);
}

PangoLayout* textLayout(cairo_t* cr, const char* text, double pixelSize) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
  pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text, -1);
  return layout;
}

// Puts the inked part of the text (not its line box) centred on (cx, cy).
void moveToCentred(cairo_t* cr, PangoLayout* layout, double cx, double cy) {
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  cairo_move_to(cr, std::round(cx - ink.x - ink.width / 2.0),
                std::round(cy - ink.y - ink.height / 2.0));
}

void drawLogoText(cairo_t* cr) {
  // Initials with a white halo so they stay readable over the map.
  PangoLayout* initials = textLayout(cr, "IPV", 36);
  moveToCentred(cr, initials, 61, 49);
  pango_cairo_layout_path(cr, initials);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 5);
  setColour(cr, kPaper);
  cairo_stroke_preserve(cr);
  setColour(cr, kInk);
  cairo_fill(cr);
  g_object_unref(initials);

  PangoLayout* town = textLayout(cr, "Valbrune", 15);
  moveToCentred(cr, town, 61, (kBandTop + kTileY + kTileSize) / 2);
  setColour(cr, kWhite);
  pango_cairo_show_layout(cr, town);
  g_object_unref(town);
}

}  // namespace

// The tile in the logo's own units (kLogoSize square) over whatever ground
// cr already holds; shadowScale is how many device pixels make one unit.
void paintLogo(cairo_t* cr, double shadowScale) {
  drawShadow(cr, shadowScale);

  cairo_save(cr);
  tilePath(cr);
  cairo_clip(cr);
  setColour(cr, kPaper);
  cairo_paint(cr);

  // Squared paper: a faint 7-pixel grid, lines on whole pixels.
  setColour(cr, kGrid);
  cairo_set_line_width(cr, 1);
  for (int v = 8; v < kLogoSize; v += 7) {
    cairo_move_to(cr, v + 0.5, 0);
    cairo_line_to(cr, v + 0.5, kLogoSize);
    cairo_move_to(cr, 0, v + 0.5);
    cairo_line_to(cr, kLogoSize, v + 0.5);
  }
  cairo_stroke(cr);

  drawMap(cr);

  // The name strip along the bottom of the tile.
  setColour(cr, kInk);
  cairo_rectangle(cr, 0, kBandTop, kLogoSize, kLogoSize - kBandTop);
  cairo_fill(cr);
  cairo_restore(cr);

  drawLogoText(cr);

  tilePath(cr);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

cairo_surface_t* drawLogo(double scale) {
  const int side = scaledSide(kLogoSize, scale);
  return paintedImage(side, side, scale, paintLogoAt);
}

void paintLogoAt(cairo_t* cr, double scale) {
  cairo_save(cr);
  setColour(cr, kWhite);
  cairo_paint(cr);
  if (scale != 1.0) cairo_scale(cr, scale, scale);
  paintLogo(cr, scale);
  cairo_restore(cr);
}

// The desktop's icon: the logo's tile and shadow on a transparent ground, so
// that it sits on any panel or menu colour.
cairo_surface_t* drawIcon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double scale = static_cast<double>(size) / kLogoSize;
  cairo_scale(cr, scale, scale);
  paintLogo(cr, scale);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}


}  // namespace art
