/*
 * Builds a label's peer in one of two ways: a GTK label showing the caption when transparent, or a
 * drawing area that LabelPeer::expose paints when opaque. Setting the caption marks an auto-sized
 * label's size outdated and pushes the text to a GTK label peer. The canvas is created lazily and
 * asks the peer to repaint only the rectangles it changes. A GTK label under a later sibling
 * delays its font until uncovered() is called.
 */
#include "widgets/label.h"

#include <gtk/gtk.h>

#include "widgets/canvas.h"
#include "widgets/gtk_util.h"
#include "widgets/palette.h"
#include "widgets/scale.h"

namespace widgets {

struct LabelPeer {
  // An opaque label paints its colour, or its canvas once it has one.
  static gboolean expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) {
    Label& label = *static_cast<Label*>(self);
    cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);
    // The canvas's server pixmap is used first, then its client surface, and the plain colour only
    // without a canvas; a default colour paints white, as canvas() fills.
    if (GdkPixmap* pixmap = label.canvas_ ? label.canvas_->shownPixmap() : nullptr) {
      gdk_cairo_set_source_pixmap(cr, pixmap, 0, 0);
    } else if (label.canvas_) {
      cairo_set_source_surface(cr, label.canvas_->shownSurface(), 0, 0);
    } else {
      const Color c = shownFill(label.color() == clDefault ? clWhite : label.color());
      cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    return TRUE;
  }
};

Label::Label(std::string name, Control* parent) : Control(std::move(name), parent) {}
Label::~Label() = default;

void Label::setCaption(const std::string& caption) {
  caption_ = caption;
  fitToText();
  pushCaption();
}

void Label::setAutoSize(bool autoSize) {
  if (!autoSize) (void)width();  // the size it keeps is the one of its text now
  autoSize_ = autoSize;
  fitToText();
  if (peer_) placePeer();
}

void Label::setTransparent(bool transparent) { transparent_ = transparent; }

void Label::fitToText() {
  if (autoSize_) sizeOutdated();
}

void Label::measure(int& width, int& height) const {
  const TextSize size = measureText(font(), caption_);
  width = size.width;
  height = size.height;
}

void Label::pushCaption() {
  if (peer_ && GTK_IS_LABEL(peer_)) gtk_label_set_text(GTK_LABEL(peer_), displayText(caption_).c_str());
}

Canvas& Label::canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<Canvas>(width(), height(), color() == clDefault ? clWhite : color(),
                                       scaledLength(left(), width()), scaledLength(top(), height()));
    // Only the changed rectangle is queued for redraw; before the peer exists nothing is queued,
    // and the canvas still keeps what was drawn.
    canvas_->onChanged = [this](int x, int y, int w, int h) {
      if (peer_) gtk_widget_queue_draw_area(peer_, x, y, w, h);
    };
  }
  return *canvas_;
}

GtkWidget* Label::makePeer() {
  if (!transparent_) {
    // An opaque label draws all its own pixels, so its caption never reaches this peer.
    GtkWidget* area = accessible().role == Role::ProgressBar ? newValueArea() : gtk_drawing_area_new();
    g_signal_connect(area, "expose-event", G_CALLBACK(LabelPeer::expose), this);
    return area;
  }
  GtkWidget* label = gtk_label_new(displayText(caption_).c_str());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.0f);
  gtk_misc_set_padding(GTK_MISC(label), 0, 0);
  return label;
}

void Label::applyColor() {
  // A transparent label has no fill of its own to repaint.
  if (!transparent_) gtk_widget_queue_draw(peer_);
}

void Label::uncovered() {
  if (fontWaiting_) applyFont();
}

void Label::applyFont() {
  // A drawing-area peer shows no text, so there is no font to apply.
  if (!GTK_IS_LABEL(peer_)) return;
  // The flag makes uncovered() apply the font once the covering sibling is gone.
  fontWaiting_ = coveredByLaterSibling();
  if (fontWaiting_) return;
  applyPeerFont(peer_, font());
  const GdkColor c = gdkColor(font().color);
  gtk_widget_modify_fg(peer_, GTK_STATE_NORMAL, &c);
  gtk_widget_modify_fg(peer_, GTK_STATE_INSENSITIVE, &c);
}

}  // namespace widgets
