#pragma once
// Helpers the peers share: colours, fonts and text measurement through Pango.
#include <gtk/gtk.h>

#include <string>

#include "widgets/types.h"

namespace widgets {

GdkColor gdkColor(Color color);

// A Pango font description for a font of the form data, owned by the caller's
// handle; its size multiplied by `scale` (a peer's font: the form's scale).
struct FontDescription {
  explicit FontDescription(const Font& font, double scale = 1.0);
  ~FontDescription();
  FontDescription(const FontDescription&) = delete;
  FontDescription& operator=(const FontDescription&) = delete;
  PangoFontDescription* get() const { return description; }
  PangoFontDescription* description;
};

// The font and text colour of a one-line entry: an edit box, a combo box's text.
// At the form's scale, as every font given to a peer.
void applyEntryFont(GtkWidget* entry, const Font& font);
void applyPeerFont(GtkWidget* widget, const Font& font);

struct TextSize {
  int width{0};
  int height{0};
};

// The logical size of a text in a font, lines broken at carriage returns and line
// feeds. The same measure serves with and without a display.
TextSize measureText(const Font& font, const std::string& text);

// Pango breaks lines at a lone carriage return too, but draws it as a box in some
// versions: give it line feeds.
std::string displayText(const std::string& text);

// Holds a GObject reference for the lifetime of the handle.
template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  explicit GObjectRef(T* object) : object_(object) {}
  ~GObjectRef() { reset(); }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  void reset(T* object = nullptr) {
    if (object_) g_object_unref(object_);
    object_ = object;
  }
  T* get() const { return object_; }

 private:
  T* object_{nullptr};
};

}  // namespace widgets
