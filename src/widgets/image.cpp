#include "widgets/image.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>

#include "rules/errors.h"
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
}

void Image::loadPicture(const unsigned char* data, std::size_t size) {
  if (picture_) g_object_unref(picture_);
  picture_ = nullptr;
  data_ = data;
  size_ = size;
  if (peer_) {
    GdkPixbuf* shown = shownPicture();
    gtk_image_set_from_pixbuf(GTK_IMAGE(peer_), shown);
    if (shown) g_object_unref(shown);
  }
}

// A picture under a panel may never be seen: it is decoded when first needed.
GdkPixbuf* Image::picture() const {
  if (!picture_ && data_) picture_ = decodePicture(data_, size_);
  return picture_;
}

namespace {
extern "C" void releaseSurface(guchar*, gpointer surface) {
  cairo_surface_destroy(static_cast<cairo_surface_t*>(surface));
}

// An opaque cairo image as a pixbuf, which is what GTK 2 shows. The pixels are
// turned into the pixbuf's byte order where they lie, and the pixbuf keeps the
// image: a picture the size of a whiteboard is held once, not twice.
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
}  // namespace

GdkPixbuf* Image::shownPicture() const {
  if (formScaled() && drawing_) {
    return pixbufOf(drawing_(formScale()));  // the pixbuf takes the surface
  }
  GdkPixbuf* natural = picture();
  return natural ? GDK_PIXBUF(g_object_ref(natural)) : nullptr;
}

GtkWidget* Image::makePeer() {
  GdkPixbuf* shown = data_ || drawing_ ? shownPicture() : nullptr;
  GtkWidget* image = shown ? gtk_image_new_from_pixbuf(shown) : gtk_image_new();
  if (shown) g_object_unref(shown);
  gtk_misc_set_alignment(GTK_MISC(image), 0.0f, 0.0f);
  if (showHint_ && !hint_.empty()) gtk_widget_set_tooltip_text(image, hint_.c_str());
  return image;
}

}  // namespace widgets
