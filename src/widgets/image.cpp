#include "widgets/image.h"

#include <gtk/gtk.h>

#include "widgets/errors.h"

namespace widgets {

GdkPixbuf* decodePicture(const unsigned char* data, std::size_t size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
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
  GdkPixbuf* decoded = decodePicture(data, size);
  if (picture_) g_object_unref(picture_);
  picture_ = decoded;
  if (peer_) gtk_image_set_from_pixbuf(GTK_IMAGE(peer_), picture_);
}

GtkWidget* Image::makePeer() {
  GtkWidget* image = picture_ ? gtk_image_new_from_pixbuf(picture_) : gtk_image_new();
  gtk_misc_set_alignment(GTK_MISC(image), 0.0f, 0.0f);
  if (showHint_ && !hint_.empty()) gtk_widget_set_tooltip_text(image, hint_.c_str());
  return image;
}

}  // namespace widgets
