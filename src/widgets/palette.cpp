/*
 * Keeps the chosen look and, in the high-contrast ones, forces its colours onto GTK widgets.
 * setLook picks the look, and palette, shownFill and shownLine read it. Control::applyLook paints
 * a control's peer in every widget state and, for an entry, hooks drawWrongMark so a box judged
 * wrong gets an ink border. A container paints only its own surface, since its children run
 * applyLook themselves.
 */
#include "widgets/palette.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>

#include "widgets/control.h"
#include "widgets/focus_ring.h"
#include "widgets/gtk_util.h"
#include "widgets/scale.h"

namespace widgets {

namespace {
Look currentLook = Look::FormColours;

const Palette kInkOnPaper{clWhite, clBlack, rgb(0x59, 0x59, 0x59), rgb(0xE6, 0xE6, 0xE6), rgb(0xC8, 0xC8, 0xC8)};
const Palette kPaperOnInk{clBlack, clWhite, rgb(0xA6, 0xA6, 0xA6), rgb(0x2E, 0x2E, 0x2E), rgb(0x45, 0x45, 0x45)};

std::string lowered(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}
}  // namespace

Look look() { return currentLook; }
void setLook(Look chosen) { currentLook = chosen; }
bool highContrast() { return currentLook != Look::FormColours; }

bool themeAsksHighContrast(const std::string& themeName) {
  return lowered(themeName).find("contrast") != std::string::npos;
}

bool themeIsInverse(const std::string& themeName) {
  // Both words must appear, in any case: "HighContrastInverse" is inverse, and a theme named only
  // "Inverse" is not.
  return themeAsksHighContrast(themeName) && lowered(themeName).find("inverse") != std::string::npos;
}

const Palette& palette() { return currentLook == Look::HighContrastInverse ? kPaperOnInk : kInkOnPaper; }

Color shownFill(Color color) {
  if (!highContrast()) return color;
  const double lightness = relativeLuminance(redOf(color), greenOf(color), blueOf(color));
  // A colour whose relative luminance is at least 0.4 is drawn as ink, and any darker one as
  // paper.
  return lightness >= 0.4 ? palette().ink : palette().paper;
}

Color shownLine(Color color) { return highContrast() ? palette().ink : color; }

namespace {

struct StateColours {
  Color bg, fg, base, text;
};

// Every state a GTK 2 widget draws in, so no state falls back on the theme's
// colours: hover, pressed, selected and disabled included.
void paint(GtkWidget* widget, bool inverted) {
  const Palette& p = palette();
  // Inverted swaps paper and ink only in the normal state; the other states keep the palette's own
  // order.
  const Color paper = inverted ? p.ink : p.paper, ink = inverted ? p.paper : p.ink;
  const std::pair<GtkStateType, StateColours> states[] = {
      {GTK_STATE_NORMAL, {paper, ink, paper, ink}},
      {GTK_STATE_PRELIGHT, {p.hover, p.ink, paper, ink}},
      {GTK_STATE_ACTIVE, {p.pressed, p.ink, p.dim, p.paper}},
      {GTK_STATE_SELECTED, {p.ink, p.paper, p.ink, p.paper}},
      {GTK_STATE_INSENSITIVE, {p.paper, p.dim, p.paper, p.dim}},
  };
  for (const auto& [state, c] : states) {
    const GdkColor bg = gdkColor(c.bg), fg = gdkColor(c.fg), base = gdkColor(c.base), text = gdkColor(c.text);
    gtk_widget_modify_bg(widget, state, &bg);
    gtk_widget_modify_fg(widget, state, &fg);
    gtk_widget_modify_base(widget, state, &base);
    gtk_widget_modify_text(widget, state, &text);
  }
}

void paintTree(GtkWidget* widget, gpointer inverted) {
  // The pointer only carries a flag: any non-null value means inverted, and the same value is
  // passed on to every descendant.
  paint(widget, inverted != nullptr);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), paintTree, inverted);
}

// A box judged wrong gets a thick ink border inside its frame, over the text area.
extern "C" gboolean drawWrongMark(GtkWidget* widget, GdkEventExpose* event, gpointer self) {
  const Control& control = *static_cast<Control*>(self);
  // Draws only for a control marked wrong, and only on exposes of a window other than the widget's
  // own, which is the inner text area.
  if (control.mark() != Mark::Wrong || event->window == gtk_widget_get_window(widget)) return FALSE;
  gint width = 0, height = 0;
  gdk_drawable_get_size(GDK_DRAWABLE(event->window), &width, &height);
  cairo_t* cr = gdk_cairo_create(event->window);
  const Color ink = palette().ink;
  cairo_set_source_rgb(cr, redOf(ink) / 255.0, greenOf(ink) / 255.0, blueOf(ink) / 255.0);
  const double w = scaledLineWidth(kWrongBorderWidth);
  // Inside the focus ring, which reaches over the text area's edge when scaled:
  // both are seen, the ring's dashes round the solid border.
  double inset = 0;
  if (gtk_widget_has_focus(widget)) {
    gint dx = 0, dy = 0;
    gdk_window_get_position(event->window, &dx, &dy);
    // The ring reaches inward by its width less the text area's offset in the entry: with a ring
    // of 3 and an offset of 2 the border moves in by 1, and by 0 when the offset is larger.
    inset = std::max(0, focusRingWidth(true, formScale()) - std::min(dx, dy));
  }
  cairo_set_line_width(cr, w);
  cairo_rectangle(cr, inset + w / 2, inset + w / 2, width - 2 * inset - w, height - 2 * inset - w);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return FALSE;
}

}  // namespace

void Control::applyLook() {
  if (!highContrast() || !peer_) return;
  if (GtkWidget* client = childContainer()) {
    // A window or a panel: its own surface only, its controls paint themselves.
    paint(peer_, false);
    if (client != peer_) paint(client, false);
    return;
  }
  // A box judged right is drawn with ink and paper swapped.
  paintTree(peer_, mark_ == Mark::Right ? peer_ : nullptr);
  // The data key marks the entry as hooked, so a second applyLook does not connect drawWrongMark
  // twice.
  if (GTK_IS_ENTRY(peer_) && !g_object_get_data(G_OBJECT(peer_), "zedix-wrong-mark")) {
    g_object_set_data(G_OBJECT(peer_), "zedix-wrong-mark", this);
    g_signal_connect_after(peer_, "expose-event", G_CALLBACK(drawWrongMark), this);
  }
  gtk_widget_queue_draw(peer_);
}

}  // namespace widgets
