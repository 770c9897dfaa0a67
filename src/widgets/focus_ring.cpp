#include "widgets/focus_ring.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "widgets/control.h"
#include "widgets/gtk_util.h"
#include "widgets/palette.h"
#include "widgets/scale.h"

namespace widgets {

double relativeLuminance(int red, int green, int blue) {
  auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double contrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

int focusRingWidth(bool entry, double scale) {
  // An entry's frame is two pixels wide at the layout's size; inside it lies the text.
  const int base = entry ? 2 : kFocusRingWidth;
  return std::max(base, static_cast<int>(std::ceil(base * scale - 1e-9)));
}

namespace {

struct Ring {
  GtkWidget* focus;  // takes the keyboard focus
  GtkWidget* frame;  // the widget the ring goes round
};

// The colour the control fills itself with: an entry's or a list's base, a
// button's background.
GdkColor backgroundOf(GtkWidget* focus) {
  GtkStyle* style = gtk_widget_get_style(focus);
  const GtkStateType state = gtk_widget_get_state(focus);
  return GTK_IS_ENTRY(focus) || GTK_IS_TREE_VIEW(focus) ? style->base[state] : style->bg[state];
}

extern "C" gboolean drawRing(GtkWidget*, GdkEventExpose* event, gpointer data) {
  const Ring& ring = *static_cast<Ring*>(data);
  if (!gtk_widget_has_focus(ring.focus)) return FALSE;
  GdkWindow* window = gtk_widget_get_window(ring.frame);
  const bool entry = GTK_IS_ENTRY(ring.frame) || GTK_IS_SCROLLED_WINDOW(ring.frame);
  const int width = focusRingWidth(entry, formScale());
  // An entry's frame is as thin scaled as not: a wider ring goes on over the edge
  // of its text area, a window of its own inside the entry's.
  gint dx = 0, dy = 0;
  if (event->window != window) {
    if (!GTK_IS_ENTRY(ring.frame) || width <= 2 || gdk_window_get_parent(event->window) != window) return FALSE;
    gdk_window_get_position(event->window, &dx, &dy);
  }
  GtkAllocation box;
  gtk_widget_get_allocation(ring.frame, &box);
  if (gtk_widget_get_has_window(ring.frame)) box.x = box.y = 0;

  const GdkColor bg = backgroundOf(ring.focus);
  const double under = relativeLuminance(bg.red >> 8, bg.green >> 8, bg.blue >> 8);
  const double shade = contrastRatio(under, 0.0) >= contrastRatio(under, 1.0) ? 0.0 : 1.0;
  const double x = box.x + width / 2.0, y = box.y + width / 2.0, w = box.width - width, h = box.height - width;

  cairo_t* cr = gdk_cairo_create(event->window);
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  cairo_translate(cr, -dx, -dy);
  cairo_set_line_width(cr, width);
  if (highContrast()) {
    // Dashes of ink and paper: unlike the solid ink border of a wrong box, and
    // seen on both.
    const Palette& p = palette();
    cairo_set_source_rgb(cr, redOf(p.paper) / 255.0, greenOf(p.paper) / 255.0, blueOf(p.paper) / 255.0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
    const double dash = 2.0 * width;
    cairo_set_dash(cr, &dash, 1, 0);
    cairo_set_source_rgb(cr, redOf(p.ink) / 255.0, greenOf(p.ink) / 255.0, blueOf(p.ink) / 255.0);
  } else {
    cairo_set_source_rgb(cr, shade, shade, shade);
  }
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return FALSE;
}

extern "C" gboolean redrawFrame(GtkWidget*, GdkEventFocus*, gpointer frame) {
  gtk_widget_queue_draw(GTK_WIDGET(frame));
  return FALSE;
}

extern "C" void freeRing(gpointer data, GClosure*) { delete static_cast<Ring*>(data); }

}  // namespace

void attachFocusRing(Control& control, GtkWidget* focus) {
  // A list scrolls inside a framed window: the ring goes round the frame.
  GtkWidget* frame = GTK_IS_TREE_VIEW(focus) ? control.peer() : focus;
  g_signal_connect_data(frame, "expose-event", G_CALLBACK(drawRing), new Ring{focus, frame}, freeRing,
                        G_CONNECT_AFTER);
  if (frame != focus) {
    g_signal_connect(focus, "focus-in-event", G_CALLBACK(redrawFrame), frame);
    g_signal_connect(focus, "focus-out-event", G_CALLBACK(redrawFrame), frame);
  }
}

}  // namespace widgets
