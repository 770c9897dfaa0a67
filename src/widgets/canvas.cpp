#include "widgets/canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

#include "widgets/gtk_util.h"
#include "widgets/palette.h"

namespace widgets {

namespace {

void setRgb(cairo_t* cr, Color color) {
  cairo_set_source_rgb(cr, redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0);
}

// In the high-contrast look a fill is paper or ink, lines and text are ink.
void setSource(cairo_t* cr, Color color) { setRgb(cr, shownFill(color)); }
void setLineSource(cairo_t* cr, Color color) { setRgb(cr, shownLine(color)); }

// Fills the pixels of columns x1..x2 and rows y1..y2, both ends included.
void fillPixels(cairo_t* cr, int x1, int y1, int x2, int y2) {
  if (x2 < x1 || y2 < y1) return;
  cairo_rectangle(cr, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  cairo_fill(cr);
}

}  // namespace

Canvas::Canvas(int width, int height, Color background)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
  brush.color = background;
  cairo_t* cr = cairo_create(surface_);
  setSource(cr, background);
  cairo_paint(cr);
  cairo_destroy(cr);
}

Canvas::~Canvas() { cairo_surface_destroy(surface_); }

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (left == right || top == bottom) return;
  cairo_t* cr = cairo_create(surface_);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (brush.style == Brush::Style::Solid) {
    setSource(cr, brush.color);
    fillPixels(cr, left, top, right - 1, bottom - 1);
  }
  if (pen.width > 0) {
    // The outline is centred on the outermost pixels of the rectangle.
    const int before = (pen.width - 1) / 2, after = pen.width / 2;
    const int l = left, r = right - 1, t = top, b = bottom - 1;
    setLineSource(cr, pen.color);
    fillPixels(cr, l - before, t - before, r + after, t + after);  // top
    fillPixels(cr, l - before, b - before, r + after, b + after);  // bottom
    fillPixels(cr, l - before, t - before, l + after, b + after);  // left
    fillPixels(cr, r - before, t - before, r + after, b + after);  // right
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  if (onChanged) onChanged();
}

int Canvas::textWidth(const std::string& text) const { return measureText(font, text).width; }

int Canvas::textHeight(const std::string& text) const { return measureText(font, text).height; }

void Canvas::textOut(int x, int y, const std::string& text) {
  cairo_t* cr = cairo_create(surface_);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_resolution(context, 96.0);
  pango_layout_context_changed(layout);
  FontDescription description(font);
  pango_layout_set_font_description(layout, description.get());
  const std::string shown = displayText(text);
  pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
  if (brush.style == Brush::Style::Solid) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    setSource(cr, brush.color);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  }
  cairo_move_to(cr, x, y);
  if (highContrast()) {
    // Figures over both the bar and the field: a paper halo keeps them readable.
    pango_cairo_layout_path(cr, layout);
    setRgb(cr, palette().paper);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_move_to(cr, x, y);
  }
  setLineSource(cr, font.color);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  if (onChanged) onChanged();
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
