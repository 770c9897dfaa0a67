#include <pango/pangocairo.h>

#include <algorithm>

#include "widgets/gtk_util.h"
#include "widgets/scale.h"

namespace widgets {

int fontPixelSize(const Font& font) {
  if (font.height < 0) return -font.height;
  if (font.height > 0) return (font.height * 96 + 36) / 72;
  return 13;  // the toolkit's default, roughly 10 points
}

GdkColor gdkColor(Color color) {
  GdkColor c{};
  c.red = static_cast<guint16>(redOf(color) * 257);
  c.green = static_cast<guint16>(greenOf(color) * 257);
  c.blue = static_cast<guint16>(blueOf(color) * 257);
  return c;
}

namespace {
// Where a family of the layout is missing, fontconfig's own choice can be much
// wider than the original and clip the captions it was sized for; a family with
// close metrics is named after it, which fontconfig uses only when the first fails.
std::string familyList(const std::string& name) {
  if (name.empty()) return "Sans";
  if (name == "Ubuntu") return "Ubuntu,Liberation Sans";
  return name;
}
}  // namespace

FontDescription::FontDescription(const Font& font, double scale) : description(pango_font_description_new()) {
  pango_font_description_set_family(description, familyList(font.name).c_str());
  pango_font_description_set_absolute_size(description, fontPixelSize(font) * scale * PANGO_SCALE);
  pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
}

FontDescription::~FontDescription() { pango_font_description_free(description); }

void applyPeerFont(GtkWidget* widget, const Font& font) {
  FontDescription description(font, formScale());
  gtk_widget_modify_font(widget, description.get());
}

void applyEntryFont(GtkWidget* entry, const Font& font) {
  applyPeerFont(entry, font);
  const GdkColor c = gdkColor(font.color);
  gtk_widget_modify_text(entry, GTK_STATE_NORMAL, &c);
}

std::string displayText(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r') {
      if (i + 1 < out.size() && out[i + 1] == '\n')
        out.erase(i, 1);
      else
        out[i] = '\n';
    }
  }
  return out;
}

TextSize measureText(const Font& font, const std::string& text) {
  // One context for the whole run: building one costs more than the measure.
  // With a display, the screen's own context: the fonts it loads to measure are
  // the ones the controls then draw with, instead of a second set.
  static PangoContext* context = [] {
    if (gdk_display_get_default()) return gdk_pango_context_get();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* made = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(made, 96.0);
    return made;
  }();
  GObjectRef<PangoLayout> layout(pango_layout_new(context));
  FontDescription description(font);
  pango_layout_set_font_description(layout.get(), description.get());
  const std::string shown = displayText(text);
  pango_layout_set_text(layout.get(), shown.c_str(), static_cast<int>(shown.size()));
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  return {width, height};
}

}  // namespace widgets
