#include "widgets/canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "widgets/gtk_util.h"
#include "widgets/palette.h"
#include "widgets/scale.h"

namespace widgets {

namespace {

void setRgb(cairo_t* cr, Color color) {
  cairo_set_source_rgb(cr, redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0);
}

// In the high-contrast look a fill is paper or ink, lines and text are ink.
void setSource(cairo_t* cr, Color color) { setRgb(cr, shownFill(color)); }
void setLineSource(cairo_t* cr, Color color) { setRgb(cr, shownLine(color)); }

// The edge of canvas pixel v in an image drawn at `scale`.
double edge(int v, double scale) { return scale == 1.0 ? v : std::round(v * scale); }

// Fills the pixels of columns x1..x2 and rows y1..y2, both ends included.
void fillPixels(cairo_t* cr, int x1, int y1, int x2, int y2, double scaleX, double scaleY) {
  if (x2 < x1 || y2 < y1) return;
  const double left = edge(x1, scaleX), top = edge(y1, scaleY);
  cairo_rectangle(cr, left, top, edge(x2 + 1, scaleX) - left, edge(y2 + 1, scaleY) - top);
  cairo_fill(cr);
}

cairo_surface_t* filledSurface(int width, int height, Color background) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  setSource(cr, background);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

}  // namespace

Canvas::Canvas(int width, int height, Color background, int shownWidth, int shownHeight)
    : width_(width), height_(height), surface_(filledSurface(width, height, background)) {
  brush.color = background;
  const bool shownOwn = shownWidth > 0 && shownHeight > 0 && width > 0 && height > 0;
  if (shownOwn && (shownWidth != width || shownHeight != height)) {
    // Each axis by its own factor, so the last pixel ends on the shown edge.
    shownScale_ = {static_cast<double>(shownWidth) / width, static_cast<double>(shownHeight) / height, formScale()};
    shown_ = filledSurface(shownWidth, shownHeight, background);
  }
}

Canvas::~Canvas() {
  cairo_surface_destroy(surface_);
  if (shown_) cairo_surface_destroy(shown_);
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
  if (x1 == x2 || y1 == y2) return;
  drawRectangle(surface_, Scale{}, x1, y1, x2, y2);
  if (shown_) drawRectangle(shown_, shownScale_, x1, y1, x2, y2);
  if (onChanged) onChanged();
}

void Canvas::drawRectangle(cairo_surface_t* target, Scale scale, int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (left == right || top == bottom) return;
  cairo_t* cr = cairo_create(target);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (brush.style == Brush::Style::Solid) {
    setSource(cr, brush.color);
    fillPixels(cr, left, top, right - 1, bottom - 1, scale.x, scale.y);
  }
  if (pen.width > 0) {
    // The outline is centred on the outermost pixels of the rectangle.
    const int before = (pen.width - 1) / 2, after = pen.width / 2;
    const int l = left, r = right - 1, t = top, b = bottom - 1;
    setLineSource(cr, pen.color);
    fillPixels(cr, l - before, t - before, r + after, t + after, scale.x, scale.y);  // top
    fillPixels(cr, l - before, b - before, r + after, b + after, scale.x, scale.y);  // bottom
    fillPixels(cr, l - before, t - before, l + after, b + after, scale.x, scale.y);  // left
    fillPixels(cr, r - before, t - before, r + after, b + after, scale.x, scale.y);  // right
  }
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

int Canvas::textWidth(const std::string& text) const { return measureText(font, text).width; }

int Canvas::textHeight(const std::string& text) const { return measureText(font, text).height; }

void Canvas::textOut(int x, int y, const std::string& text) {
  drawText(surface_, Scale{}, x, y, text);
  if (shown_) drawText(shown_, shownScale_, x, y, text);
  if (onChanged) onChanged();
}

// The text laid out at the font's size times the scale: crisp at any size.
void Canvas::drawText(cairo_surface_t* target, Scale scale, int x, int y, const std::string& text) {
  cairo_t* cr = cairo_create(target);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_resolution(context, 96.0);
  pango_layout_context_changed(layout);
  FontDescription description(font, scale.font);
  pango_layout_set_font_description(layout, description.get());
  const std::string shown = displayText(text);
  pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
  if (brush.style == Brush::Style::Solid) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    setSource(cr, brush.color);
    cairo_rectangle(cr, edge(x, scale.x), edge(y, scale.y), w, h);
    cairo_fill(cr);
  }
  cairo_move_to(cr, edge(x, scale.x), edge(y, scale.y));
  if (highContrast()) {
    // Figures over both the bar and the field: a paper halo keeps them readable.
    pango_cairo_layout_path(cr, layout);
    setRgb(cr, palette().paper);
    cairo_set_line_width(cr, 6 * scale.x);
    cairo_stroke(cr);
    cairo_move_to(cr, edge(x, scale.x), edge(y, scale.y));
  }
  setLineSource(cr, font.color);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

Color Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clDefault;
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::uint32_t value;
  std::memcpy(&value, data + y * stride + x * 4, sizeof value);
  return rgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
             static_cast<int>(value & 0xFF));
}

}  // namespace widgets
