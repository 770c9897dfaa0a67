/*
 * Draws a panel as a GtkFixed with its own window. Its expose handler paints the centred caption
 * and an optional raised bevel before the children are drawn. Its background takes the first
 * colour set on the panel or on a control above it.
 */
#include "widgets/panel.h"

#include <gtk/gtk.h>

#include "widgets/gtk_util.h"
#include "widgets/scale.h"

namespace widgets {

namespace {
Color effectiveColor(const Control* control) {
  // Walks up the parents to the first colour that is not clDefault; if none sets one, the result
  // is clDefault and the theme's background stays.
  for (const Control* c = control; c; c = c->parent())
    if (c->color() != clDefault) return c->color();
  return clDefault;
}
}  // namespace

struct PanelPeer {
  // The caption and the bevel go on the panel's own surface, beneath its children.
  static gboolean expose(GtkWidget* widget, GdkEventExpose*, gpointer self) {
    Panel& panel = *static_cast<Panel*>(self);
    cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
    // The peer's own size: the model's, or the model's scaled with the form.
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    // The caption is centred in the allocation, using integer halves of the spare width and
    // height.
    if (!panel.caption_.empty()) {
      PangoLayout* layout = gtk_widget_create_pango_layout(widget, panel.caption_.c_str());
      int w = 0, h = 0;
      pango_layout_get_pixel_size(layout, &w, &h);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, (area.width - w) / 2, (area.height - h) / 2);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    }
    if (panel.bevel_ == Panel::Bevel::Raised) {
      const double w = area.width, h = area.height;
      // Lines are centred half a line inside the edge so each stroke falls within the panel: white
      // along the top and left, grey along the right and bottom.
      const double line = scaledLineWidth(1), half = line / 2;
      cairo_set_line_width(cr, line);
      cairo_set_source_rgb(cr, 1, 1, 1);  // light from the top left
      cairo_move_to(cr, half, h - line);
      cairo_line_to(cr, half, half);
      cairo_line_to(cr, w - line, half);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
      cairo_move_to(cr, w - half, 0);
      cairo_line_to(cr, w - half, h - half);
      cairo_line_to(cr, 0, h - half);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return FALSE;
  }
};

void Panel::setCaption(const std::string& caption) {
  caption_ = caption;
  if (peer_) gtk_widget_queue_draw(peer_);
}

GtkWidget* Panel::makePeer() {
  GtkWidget* fixed = gtk_fixed_new();
  // Its own GdkWindow gives the expose handler and the background colour a surface that belongs to
  // the panel.
  gtk_fixed_set_has_window(GTK_FIXED(fixed), TRUE);
  g_signal_connect(fixed, "expose-event", G_CALLBACK(PanelPeer::expose), this);
  return fixed;
}

void Panel::applyColor() {
  const Color c = effectiveColor(this);
  if (c == clDefault) return;
  const GdkColor g = gdkColor(c);
  gtk_widget_modify_bg(peer_, GTK_STATE_NORMAL, &g);
  gtk_widget_modify_bg(peer_, GTK_STATE_INSENSITIVE, &g);
}

}  // namespace widgets
