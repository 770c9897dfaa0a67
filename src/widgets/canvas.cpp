#include "widgets/canvas.h"

#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Rows of a picture the size of a whiteboard sent to the server at a time.
constexpr int kBandBytes = 1 << 20;

cairo_surface_t* filledSurface(int width, int height, Color background) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  setSource(cr, background);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

// Fills band (set to the pixmap's coordinates by its device offset) with the part of
// the server's picture it covers: that part alone, where the display's colours are
// the usual 24 bits (cairo would read the whole picture).
void readBack(GdkPixmap* pixmap, cairo_surface_t* band, int x, int y) {
  const int width = cairo_image_surface_get_width(band), height = cairo_image_surface_get_height(band);
  GdkVisual* visual = gdk_drawable_get_visual(pixmap);
  if (!visual || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    cairo_t* cr = cairo_create(band);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    gdk_cairo_set_source_pixmap(cr, pixmap, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return;
  }
  GdkImage* image = gdk_drawable_get_image(pixmap, x, y, width, height);
  cairo_surface_flush(band);
  unsigned char* data = cairo_image_surface_get_data(band);
  const int stride = cairo_image_surface_get_stride(band);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const std::uint32_t value = gdk_image_get_pixel(image, column, row) & 0xFFFFFF;
      std::memcpy(data + row * stride + column * 4, &value, sizeof value);
    }
  cairo_surface_mark_dirty(band);
  g_object_unref(image);
}

}  // namespace

void paintIntoPixmap(GdkPixmap* pixmap, int x, int y, int width, int height,
                     const std::function<void(cairo_surface_t* band)>& paint) {
  GdkVisual* visual = gdk_drawable_get_visual(pixmap);
  const bool usual = visual && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                     visual->blue_mask == 0xFF && visual->byte_order == GDK_LSB_FIRST;
  GdkImage* image = usual ? gdk_image_new(GDK_IMAGE_NORMAL, visual, width, height) : nullptr;
  if (image && image->bpp == 4 && image->byte_order == GDK_LSB_FIRST && image->bpl % 4 == 0) {
    // Painted straight into the image that goes to the server: cairo's own way
    // there would keep pools of shared memory of 8 to 32 MiB for the process.
    cairo_surface_t* band = cairo_image_surface_create_for_data(static_cast<unsigned char*>(image->mem),
                                                                CAIRO_FORMAT_RGB24, width, height, image->bpl);
    cairo_surface_set_device_offset(band, -x, -y);
    paint(band);
    cairo_surface_flush(band);
    cairo_surface_destroy(band);
    GdkGC* gc = gdk_gc_new(pixmap);
    gdk_draw_image(pixmap, gc, image, 0, 0, x, y, width, height);
    g_object_unref(gc);
    g_object_unref(image);
    return;
  }
  if (image) g_object_unref(image);
  cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_set_device_offset(band, -x, -y);
  paint(band);
  cairo_surface_flush(band);
  cairo_surface_set_device_offset(band, 0, 0);
  cairo_t* server = gdk_cairo_create(pixmap);
  cairo_set_operator(server, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(server, band, x, y);
  cairo_rectangle(server, x, y, width, height);
  cairo_fill(server);  // a paint would clear the rest with the source operator
  cairo_destroy(server);
  cairo_surface_destroy(band);
}

Canvas::Canvas(int width, int height, Color background, int shownWidth, int shownHeight)
    : width_(width),
      height_(height),
      surface_(filledSurface(width, height, background)),
      shownWidth_(width),
      shownHeight_(height) {
  brush.color = background;
  const bool shownOwn = shownWidth > 0 && shownHeight > 0 && width > 0 && height > 0;
  if (!shownOwn || (shownWidth == width && shownHeight == height)) return;
  // Each axis by its own factor, so the last pixel ends on the shown edge.
  shownScale_ = {static_cast<double>(shownWidth) / width, static_cast<double>(shownHeight) / height, formScale()};
  shownWidth_ = shownWidth;
  shownHeight_ = shownHeight;
  if (!gdk_display_get_default()) {
    shown_ = filledSurface(shownWidth, shownHeight, background);
    return;
  }
  // At a whiteboard's scale the picture is megabytes: the X server keeps it, and
  // each repaint copies it there instead of sending it again.
  pixmap_ = gdk_pixmap_new(gdk_get_default_root_window(), shownWidth, shownHeight, -1);
  settled_ = filledSurface(width, height, background);
  const int rows = std::max(1, kBandBytes / (4 * shownWidth));
  for (int top = 0; top < shownHeight; top += rows)
    paintIntoPixmap(pixmap_, 0, top, shownWidth, std::min(rows, shownHeight - top), [&](cairo_surface_t* band) {
      cairo_t* cr = cairo_create(band);
      setSource(cr, background);
      cairo_paint(cr);
      cairo_destroy(cr);
    });
}

Canvas::~Canvas() {
  if (settleSource_) g_source_remove(settleSource_);
  cairo_surface_destroy(surface_);
  if (shown_) cairo_surface_destroy(shown_);
  if (settled_) cairo_surface_destroy(settled_);
  if (pixmap_) g_object_unref(pixmap_);
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
  if (x1 == x2 || y1 == y2) return;
  draw(Drawing{.text = false, .pen = pen, .brush = brush, .font = font, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .caption = {}});
}

void Canvas::textOut(int x, int y, const std::string& text) {
  draw(Drawing{.text = true, .pen = pen, .brush = brush, .font = font, .x1 = x, .y1 = y, .caption = text});
}

void Canvas::draw(const Drawing& d) {
  auto drawOn = [&](cairo_surface_t* target, Scale scale) {
    d.text ? drawText(target, scale, d) : drawRectangle(target, scale, d);
  };
  drawOn(surface_, Scale{});
  if (pixmap_) {
    pending_.push_back(d);
    scheduleSettle();
    return;
  }
  if (shown_) drawOn(shown_, shownScale_);
  if (onChanged) onChanged(0, 0, shownWidth_, shownHeight_);
}

void Canvas::drawRectangle(cairo_surface_t* target, Scale scale, const Drawing& d) {
  const int left = std::min(d.x1, d.x2), right = std::max(d.x1, d.x2);
  const int top = std::min(d.y1, d.y2), bottom = std::max(d.y1, d.y2);
  if (left == right || top == bottom) return;
  cairo_t* cr = cairo_create(target);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (d.brush.style == Brush::Style::Solid) {
    setSource(cr, d.brush.color);
    fillPixels(cr, left, top, right - 1, bottom - 1, scale.x, scale.y);
  }
  if (d.pen.width > 0) {
    // The outline is centred on the outermost pixels of the rectangle.
    const int before = (d.pen.width - 1) / 2, after = d.pen.width / 2;
    const int l = left, r = right - 1, t = top, b = bottom - 1;
    setLineSource(cr, d.pen.color);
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

// The text laid out at the font's size times the scale: crisp at any size.
void Canvas::drawText(cairo_surface_t* target, Scale scale, const Drawing& d) {
  const int x = d.x1, y = d.y1;
  cairo_t* cr = cairo_create(target);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_resolution(context, 96.0);
  pango_layout_context_changed(layout);
  FontDescription description(d.font, scale.font);
  pango_layout_set_font_description(layout, description.get());
  const std::string shown = displayText(d.caption);
  pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
  if (d.brush.style == Brush::Style::Solid) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    setSource(cr, d.brush.color);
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
  setLineSource(cr, d.font.color);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

namespace {
extern "C" gboolean settleCanvas(gpointer canvas) {
  static_cast<Canvas*>(canvas)->settle();
  return FALSE;
}
}  // namespace

// Before GTK's repaint, which runs at a lower priority: a handler's drawings go
// up in one batch.
void Canvas::scheduleSettle() {
  if (!settleSource_) settleSource_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, settleCanvas, this, nullptr);
}

GdkPixmap* Canvas::shownPixmap() {
  if (pixmap_) settle();
  return pixmap_;
}

// Compares the canvas with what it was when last settled, row by row: where its
// own pixels changed, with a margin for text, which is laid out anew at the shown
// size and may stray a little from its small image, the shown picture is painted
// again from the one before plus every drawing since. Elsewhere the same drawings
// leave the same pixels, and the server's copy stands.
void Canvas::settle() {
  if (settleSource_) g_source_remove(settleSource_);
  settleSource_ = 0;
  if (!pixmap_ || pending_.empty()) return;
  constexpr int margin = 2;  // canvas pixels
  cairo_surface_flush(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* now = cairo_image_surface_get_data(surface_);
  unsigned char* before = cairo_image_surface_get_data(settled_);
  auto changedColumns = [&](int y, int& first, int& last) {
    const std::uint32_t* a = reinterpret_cast<const std::uint32_t*>(now + y * stride);
    const std::uint32_t* b = reinterpret_cast<const std::uint32_t*>(before + y * stride);
    first = 0;
    while (first < width_ && ((a[first] ^ b[first]) & 0xFFFFFF) == 0) ++first;
    if (first == width_) return false;
    last = width_ - 1;
    while (((a[last] ^ b[last]) & 0xFFFFFF) == 0) --last;
    return true;
  };
  // Runs of changed rows, with a gap of less than two margins closed, each with the
  // columns that changed in any of its rows.
  struct Area {
    int left, top, right, bottom;  // inclusive
  };
  std::vector<Area> areas;
  for (int y = 0; y < height_; ++y) {
    int first, last;
    if (!changedColumns(y, first, last)) continue;
    if (!areas.empty() && y - areas.back().bottom <= 2 * margin) {
      Area& a = areas.back();
      a.left = std::min(a.left, first);
      a.right = std::max(a.right, last);
      a.bottom = y;
    } else {
      areas.push_back({first, y, last, y});
    }
  }
  for (const Area& a : areas) {
    const int left = std::max(0, a.left - margin), right = std::min(width_ - 1, a.right + margin);
    const int top = std::max(0, a.top - margin), bottom = std::min(height_ - 1, a.bottom + margin);
    const int x = static_cast<int>(edge(left, shownScale_.x)), y = static_cast<int>(edge(top, shownScale_.y));
    const int x2 = std::min(shownWidth_, static_cast<int>(edge(right + 1, shownScale_.x)));
    const int y2 = std::min(shownHeight_, static_cast<int>(edge(bottom + 1, shownScale_.y)));
    if (x2 > x && y2 > y) redrawShown(x, y, x2 - x, y2 - y);
  }
  std::memcpy(before, now, static_cast<std::size_t>(stride) * height_);
  cairo_surface_mark_dirty(settled_);
  pending_.clear();
}

// Paints the shown picture's part (x, y, width, height) again, in this process,
// through a device offset, so that its pixels are those of the whole picture drawn
// here, then sends that part alone to the server.
void Canvas::redrawShown(int x, int y, int width, int height) {
  const Drawing& first = pending_.front();
  const bool coversAll = !first.text && first.brush.style == Brush::Style::Solid &&
                         std::min(first.x1, first.x2) <= 0 && std::min(first.y1, first.y2) <= 0 &&
                         std::max(first.x1, first.x2) >= width_ && std::max(first.y1, first.y2) >= height_;
  paintIntoPixmap(pixmap_, x, y, width, height, [&](cairo_surface_t* band) {
    if (!coversAll) readBack(pixmap_, band, x, y);
    for (const Drawing& d : pending_) d.text ? drawText(band, shownScale_, d) : drawRectangle(band, shownScale_, d);
  });
  if (onChanged) onChanged(x, y, width, height);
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
