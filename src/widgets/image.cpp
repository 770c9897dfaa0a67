#include "widgets/image.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "rules/errors.h"
#include "widgets/canvas.h"
#include "widgets/scale.h"

namespace widgets {

namespace {
// The format from the file's first bytes. Naming it to gdk-pixbuf spares the
// content-type guessing, which loads the whole MIME database at start-up.
const char* formatOf(const unsigned char* data, std::size_t size) {
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return "png";
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return "bmp";
  if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0) return "ico";
  return nullptr;
}
}  // namespace

GdkPixbuf* decodePicture(const unsigned char* data, std::size_t size) {
  GError* error = nullptr;
  const char* format = formatOf(data, size);
  GdkPixbufLoader* loader = format ? gdk_pixbuf_loader_new_with_type(format, &error) : gdk_pixbuf_loader_new();
  if (!loader) {
    std::string message = error ? error->message : "Unknown picture format";
    if (error) g_error_free(error);
    throw EInOutError(message);
  }
  const bool written = gdk_pixbuf_loader_write(loader, data, size, &error);
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  std::string message = error ? error->message : "Unknown picture format";
  if (error) g_error_free(error);
  if (!pixbuf) throw EInOutError(message);
  return pixbuf;
}

Image::~Image() {
  if (picture_) g_object_unref(picture_);
  if (prepared_) g_object_unref(prepared_);
}

void Image::loadPicture(const unsigned char* data, std::size_t size) {
  if (picture_) g_object_unref(picture_);
  picture_ = nullptr;
  if (prepared_) g_object_unref(prepared_);
  prepared_ = nullptr;
  data_ = data;
  size_ = size;
  if (peer_) showOn(peer_);
}

// A picture under a panel may never be seen: it is decoded when first needed.
GdkPixbuf* Image::picture() const {
  if (!picture_ && data_) picture_ = decodePicture(data_, size_);
  return picture_;
}

bool Image::paintedAtScale() const { return formScaled() && drawing_.paint; }

int Image::shownWidth() const {
  return paintedAtScale() ? static_cast<int>(std::lround(drawing_.width * formScale())) : width();
}

int Image::shownHeight() const {
  return paintedAtScale() ? static_cast<int>(std::lround(drawing_.height * formScale())) : height();
}

namespace {
extern "C" void releaseSurface(guchar*, gpointer surface) {
  cairo_surface_destroy(static_cast<cairo_surface_t*>(surface));
}

// An opaque cairo image as a pixbuf. The pixels are turned into the pixbuf's byte
// order where they lie, and the pixbuf keeps the image.
GdkPixbuf* pixbufOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = data + y * stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t value;  // 0x00RRGGBB in the machine's order
      std::memcpy(&value, row + x * 4, sizeof value);
      const unsigned char rgba[4] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                     static_cast<unsigned char>(value), 0xFF};
      std::memcpy(row + x * 4, rgba, sizeof rgba);
    }
  }
  return gdk_pixbuf_new_from_data(data, GDK_COLORSPACE_RGB, TRUE, 8, width, height, stride, releaseSurface, surface);
}

// Rows of a picture painted at a time: about a mebibyte of the process's memory
// whatever the size of the screen.
constexpr int kBandBytes = 1 << 20;

// The picture painted into a pixmap of the X server, a band of rows at a time: at
// the size of a whiteboard a client copy would cost tens of mebibytes, held for
// the whole run and sent again at each repaint. Painted through a device offset,
// each band has the very pixels of the same rows of the whole picture.
GdkPixmap* serverPicture(PictureDrawing drawing, double scale, int width, int height) {
  GdkPixmap* pixmap = gdk_pixmap_new(gdk_get_default_root_window(), width, height, -1);
  const int rows = std::max(1, kBandBytes / (4 * std::max(1, width)));
  for (int top = 0; top < height; top += rows)
    paintIntoPixmap(pixmap, 0, top, width, std::min(rows, height - top), [&](cairo_surface_t* band) {
      cairo_t* cr = cairo_create(band);
      drawing.paint(cr, scale);
      cairo_destroy(cr);
    });
  return pixmap;
}
}  // namespace

GdkPixbuf* Image::shownPicture() const {
  if (paintedAtScale()) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shownWidth(), shownHeight());
    cairo_t* cr = cairo_create(surface);
    drawing_.paint(cr, formScale());
    cairo_destroy(cr);
    return pixbufOf(surface);  // the pixbuf takes the surface
  }
  GdkPixbuf* natural = picture();
  return natural ? GDK_PIXBUF(g_object_ref(natural)) : nullptr;
}

void Image::showOn(GtkWidget* peer) {
  if (paintedAtScale()) {
    // The widget holds the pixmap from now on.
    GdkPixmap* pixmap = prepared_ ? prepared_ : serverPicture(drawing_, formScale(), shownWidth(), shownHeight());
    prepared_ = nullptr;
    gtk_image_set_from_pixmap(GTK_IMAGE(peer), pixmap, nullptr);
    g_object_unref(pixmap);
    return;
  }
  GdkPixbuf* shown = data_ ? shownPicture() : nullptr;
  gtk_image_set_from_pixbuf(GTK_IMAGE(peer), shown);
  if (shown) g_object_unref(shown);
}

void Image::prepare() {
  if (prepared_ || !paintedAtScale() || !gdk_display_get_default()) return;
  prepared_ = serverPicture(drawing_, formScale(), shownWidth(), shownHeight());
}

GtkWidget* Image::makePeer() {
  GtkWidget* image = gtk_image_new();
  showOn(image);
  gtk_misc_set_alignment(GTK_MISC(image), 0.0f, 0.0f);
  if (showHint_ && !hint_.empty()) gtk_widget_set_tooltip_text(image, hint_.c_str());
  return image;
}

}  // namespace widgets
