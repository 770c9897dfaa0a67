/*
 * Holds the form's scale factor and maps layout pixels to screen pixels through it, rounding so
 * that shared edges stay shared. placeInWorkArea and placeFullScreen choose the factor and the
 * window's rectangle from a monitor rectangle, which currentMonitor and currentWorkArea read from
 * GDK. scaleToolkitDefaults resizes what GTK sizes on its own: the default font, paddings and
 * dialog icons.
 */
#include "widgets/scale.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace widgets {

namespace {
double current = 1.0;

// The largest factor at which a form fits a rectangle; its window size is taken
// down, never up, so it stays inside.
double fitFactor(int formWidth, int formHeight, int width, int height) {
  return std::min(static_cast<double>(width) / formWidth, static_cast<double>(height) / formHeight);
}

// The window's side as the form's peers will be sized: rounded like them.
int sideAt(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

Rect intersection(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

double formScale() { return current; }
// A zero or negative factor falls back to 1.
void setFormScale(double scale) { current = scale > 0 ? scale : 1.0; }
bool formScaled() { return current != 1.0; }

int scaledCoordinate(int value) {
  if (current == 1.0) return value;
  return static_cast<int>(std::lround(value * current));
}

int scaledLength(int start, int length) {
  if (current == 1.0) return length;
  // Scaling both edges keeps touching controls touching: at 1.5, a control from 0 to 1 ends at 2,
  // and one from 1 to 2 starts at 2.
  return scaledCoordinate(start + length) - scaledCoordinate(start);
}

int scaledLineWidth(int width) {
  if (current == 1.0 || width <= 0) return width;
  // At 0.4, a width of 1 rounds to 0 and is kept at 1.
  return std::max(1, static_cast<int>(std::lround(width * current)));
}

Placement placeInWorkArea(int formWidth, int formHeight, const Rect& workArea) {
  Placement p;
  // An empty work area, or one the form fits in, leaves scale 1 and the toolkit's own centring.
  if (workArea.width <= 0 || workArea.height <= 0 || (formWidth <= workArea.width && formHeight <= workArea.height)) {
    p.window = {0, 0, formWidth, formHeight};
    return p;
  }
  p.scale = fitFactor(formWidth, formHeight, workArea.width, workArea.height);
  p.centredByToolkit = false;
  // The min keeps rounding from going past the area. A 1280 by 1024 form on a 1280 by 700 area
  // takes the factor 700/1024, so it becomes 875 by 700 and sits 202 pixels in from the area's
  // left.
  const int w = std::min(sideAt(formWidth, p.scale), workArea.width);
  const int h = std::min(sideAt(formHeight, p.scale), workArea.height);
  p.window = {workArea.x + (workArea.width - w) / 2, workArea.y + (workArea.height - h) / 2, w, h};
  return p;
}

Placement placeFullScreen(int formWidth, int formHeight, const Rect& monitor) {
  Placement p;
  p.centredByToolkit = false;
  p.window = monitor;
  p.scale = fitFactor(formWidth, formHeight, monitor.width, monitor.height);
  const int w = std::min(sideAt(formWidth, p.scale), monitor.width);
  const int h = std::min(sideAt(formHeight, p.scale), monitor.height);
  // formX and formY are relative to the window, which is the whole monitor; here the factor can
  // exceed 1.
  p.formX = (monitor.width - w) / 2;
  p.formY = (monitor.height - h) / 2;
  return p;
}

Rect currentMonitor() {
  GdkScreen* screen = gdk_screen_get_default();
  gint px = 0, py = 0;
  gdk_display_get_pointer(gdk_screen_get_display(screen), nullptr, &px, &py, nullptr);
  GdkRectangle r;
  gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_point(screen, px, py), &r);
  return {r.x, r.y, r.width, r.height};
}

Rect currentWorkArea() {
  const Rect monitor = currentMonitor();
  GdkScreen* screen = gdk_screen_get_default();
  GdkWindow* root = gdk_screen_get_root_window(screen);
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  // The first desktop's rectangle: a window opens on the current desktop, and
  // desktops of one screen keep the same panels.
  if (!gdk_property_get(root, gdk_atom_intern_static_string("_NET_WORKAREA"),
                        gdk_atom_intern_static_string("CARDINAL"), 0, 4, FALSE, &type, &format, &length, &data))
    return monitor;
  Rect area = monitor;
  // Format-32 properties come as longs, whatever their size.
  if (format == 32 && length >= static_cast<gint>(4 * sizeof(long))) {
    const long* v = reinterpret_cast<const long*>(data);
    const Rect work{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
    // The work area can span several monitors. Clipping it to this monitor, and falling back to
    // the whole monitor when the two do not overlap, keeps the result on the pointer's monitor.
    const Rect both = intersection(work, monitor);
    if (both.width > 0) area = both;
  }
  g_free(data);
  return area;
}

void scaleToolkitDefaults(double scale) {
  GtkSettings* settings = gtk_settings_get_default();
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  // With no font setting, "Sans 10" is parsed, and a size of 0 counts as 10 points. At 1.5, 10
  // points become 15, kept absolute or in points as the setting was.
  PangoFontDescription* font = pango_font_description_from_string(name ? name : "Sans 10");
  g_free(name);
  const int size = pango_font_description_get_size(font);
  const double base = size > 0 ? size : 10 * PANGO_SCALE;
  const gint scaledSize = static_cast<gint>(std::lround(base * scale));
  if (pango_font_description_get_size_is_absolute(font))
    pango_font_description_set_absolute_size(font, scaledSize);
  else
    pango_font_description_set_size(font, scaledSize);
  gchar* scaledName = pango_font_description_to_string(font);
  gtk_settings_set_string_property(settings, "gtk-font-name", scaledName, "zedix");
  g_free(scaledName);
  pango_font_description_free(font);

  // The spacing GTK keeps in pixels whatever the font: between the menus' titles,
  // the width of a scroll bar, the combo box's arrow.
  auto px = [scale](int value) { return std::to_string(std::max(1L, std::lround(value * scale))); };
  const std::string style = "style \"zedix-scaled\" { GtkMenuItem::horizontal-padding = " + px(3) +
                            " GtkMenu::vertical-padding = " + px(1) + " GtkRange::slider-width = " + px(14) +
                            " GtkRange::stepper-size = " + px(14) + " GtkComboBox::arrow-size = " + px(15) +
                            " }\nclass \"GtkWidget\" style \"zedix-scaled\"\n";
  gtk_rc_parse_string(style.c_str());

  // The dialog icon size follows the scale from 48: at 0.5 it is 24 by 24.
  const int icon = static_cast<int>(std::lround(48 * scale));
  const std::string sizes = "gtk-dialog=" + std::to_string(icon) + "," + std::to_string(icon);
  gtk_settings_set_string_property(settings, "gtk-icon-sizes", sizes.c_str(), "zedix");
}

}  // namespace widgets
