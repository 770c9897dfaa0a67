#include "widgets/image.h"

#include <gtk/gtk.h>

#include <cstring>

#include "rules/errors.h"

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
  if (peer_) gtk_image_set_from_pixbuf(GTK_IMAGE(peer_), picture());
}

// A picture under a panel may never be seen: it is decoded when first needed.
GdkPixbuf* Image::picture() const {
  if (!picture_ && data_) picture_ = decodePicture(data_, size_);
  return picture_;
}

GtkWidget* Image::makePeer() {
  GtkWidget* image = data_ ? gtk_image_new_from_pixbuf(picture()) : gtk_image_new();
  gtk_misc_set_alignment(GTK_MISC(image), 0.0f, 0.0f);
  if (showHint_ && !hint_.empty()) gtk_widget_set_tooltip_text(image, hint_.c_str());
  return image;
}

}  // namespace widgets
