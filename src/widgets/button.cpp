/*
 * Wraps a GTK push button. The peer's clicked signal reaches click, which dispatches onClick only
 * for a showing, enabled button. The caption and focus-on-click setting are kept in the model and
 * copied to the peer when it exists; the colour and font are applied to the peer.
 */
#include "widgets/button.h"

#include <gtk/gtk.h>

#include "widgets/dispatch.h"
#include "widgets/gtk_util.h"

namespace widgets {

namespace {
// self is the Button given to g_signal_connect in peerCreated.
extern "C" void buttonClicked(GtkButton*, gpointer self) { static_cast<Button*>(self)->click(); }

// All three states get the colour, so it stays the same when the pointer hovers over or presses
// the button.
const GtkStateType kButtonStates[] = {GTK_STATE_NORMAL, GTK_STATE_PRELIGHT, GTK_STATE_ACTIVE};
}  // namespace

void Button::setCaption(const std::string& caption) {
  caption_ = caption;
  if (peer_) gtk_button_set_label(GTK_BUTTON(peer_), caption_.c_str());
}

void Button::click() {
  if (!isShowing() || !enabled()) return;
  if (onClick) dispatch([this] { onClick(*this); });
}

void Button::setFocusOnClick(bool focusOnClick) {
  focusOnClick_ = focusOnClick;
  if (peer_) gtk_button_set_focus_on_click(GTK_BUTTON(peer_), focusOnClick_);
}

GtkWidget* Button::makePeer() {
  GtkWidget* button = gtk_button_new_with_label(caption_.c_str());
  if (!focusOnClick_) gtk_button_set_focus_on_click(GTK_BUTTON(button), FALSE);
  return button;
}

void Button::peerCreated() { g_signal_connect(peer_, "clicked", G_CALLBACK(buttonClicked), this); }

void Button::applyColor() {
  // The default colour leaves the theme's own background in place.
  if (color() == clDefault) return;
  const GdkColor c = gdkColor(color());
  for (GtkStateType state : kButtonStates) gtk_widget_modify_bg(peer_, state, &c);
}

void Button::applyFont() {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(peer_));
  if (!label) return;
  applyPeerFont(label, font());
  const GdkColor c = gdkColor(font().color);
  for (GtkStateType state : kButtonStates) gtk_widget_modify_fg(label, state, &c);
}

}  // namespace widgets
