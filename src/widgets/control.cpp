/*
 * Keeps each control's model state and mirrors it into a GTK peer. Setters store the value first
 * and touch the peer only if it exists, so the model works without a display. Peers are built
 * lazily by createPeers: a hidden control, or one wholly under a later opaque sibling, is marked
 * peerPending_ and built by makeWaitingPeers once it is shown or uncovered. Children are kept in
 * construction order, which also decides stacking and coverage: later siblings lie above earlier
 * ones. Focus events arrive through controlFocusIn and peerFocusIn and are reported to the form.
 */
#include "widgets/control.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "widgets/focus_ring.h"
#include "widgets/form.h"
#include "widgets/gtk_util.h"
#include "widgets/scale.h"

namespace widgets {

namespace {
// Returns FALSE so that GTK's own focus handling still runs after the form is told.
extern "C" gboolean controlFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
  static_cast<Control*>(self)->peerFocusIn();
  return FALSE;
}
}  // namespace

Control::Control(std::string name, Control* parent) : Component(std::move(name)), parent_(parent) {
  // Construction order is the sibling order that coverage and restacking read: a later sibling
  // counts as lying above.
  if (parent_) parent_->children_.push_back(this);
}

Control::~Control() {
  if (parent_) {
    auto& siblings = parent_->children_;
    // Unlinks itself so that the parent's later walks over its children never reach this control.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

Form* Control::form() {
  Control* top = this;
  while (top->parent_) top = top->parent_;
  // Null when the topmost ancestor is not a Form.
  return dynamic_cast<Form*>(top);
}

void Control::setBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Explicit bounds replace any size still waiting to be measured.
  sizeOutdated_ = false;
  if (peer_) placePeer();
  // The old place may have covered earlier siblings, so their waiting peers get a chance to be
  // built.
  if (parent_) parent_->makeWaitingPeers(nullptr);
}

// Moves without touching the size, which may not be measured yet.
void Control::setLeft(int left) {
  left_ = left;
  if (peer_) placePeer();
  if (parent_) parent_->makeWaitingPeers(nullptr);
}

void Control::settleSize() const {
  if (!sizeOutdated_) return;
  // Measuring changes no visible state: a const read may do it.
  Control& self = const_cast<Control&>(*this);
  self.sizeOutdated_ = false;
  // measure writes straight into width_ and height_ through its reference parameters.
  measure(self.width_, self.height_);
}

void Control::placePeer() {
  GtkWidget* container = parent_ ? parent_->childContainer() : nullptr;
  if (!container) return;
  const int x = scaledCoordinate(left_), y = scaledCoordinate(top_);
  if (gtk_widget_get_parent(peer_) == container)
    gtk_fixed_move(GTK_FIXED(container), peer_, x, y);
  else
    gtk_fixed_put(GTK_FIXED(container), peer_, x, y);
  // A self-sizing peer gets the request -1, -1, which lets GTK use its natural size.
  if (sizesItself())
    gtk_widget_set_size_request(peer_, -1, -1);
  else
    gtk_widget_set_size_request(peer_, scaledLength(left_, width_), scaledLength(top_, height_));
}

void Control::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // On first show, the siblings waiting before this one are built first, so they are stacked below
  // it, and then its own peer is built.
  if (visible_ && !peer_ && peerPending_) {
    if (parent_) parent_->makeWaitingPeers(this);
    peerPending_ = false;
    createPeers();
    if (Form* owner = form()) owner->peersAdded(parent_);
  }
  if (!peer_) return;
  if (visible_) {
    gtk_widget_show(peer_);
    restackSiblings();
  } else {
    gtk_widget_hide(peer_);
    // Hiding may uncover earlier siblings that waited under this control.
    if (parent_) parent_->makeWaitingPeers(nullptr);
  }
  // Only a control with children changes what lies covered beneath it, so only then is the tab
  // order checked again.
  if (Form* owner = form(); owner && !children_.empty()) owner->skipCoveredInTabOrder();
}

bool Control::isShowing() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (peer_) gtk_widget_set_sensitive(peer_, enabled_);
}

void Control::setColor(Color color) {
  color_ = color;
  if (peer_) {
    applyColor();
    applyLook();
  }
}

void Control::setFont(const Font& font) {
  font_ = font;
  fontChanged();
  if (peer_) {
    applyFont();
    applyLook();
  }
}

bool Control::canFocus() const {
  const Form* owner = const_cast<Control*>(this)->form();
  return owner && owner->shownOnScreen() && isShowing() && enabled_;
}

bool Control::covered() const {
  for (const Control* c = this; c; c = c->parent_)
    if (c->coveredByLaterSibling()) return true;
  return false;
}

bool Control::underCover() const {
  for (const Control* c = this; c; c = c->parent_)
    if (c->overlappedByLaterSibling()) return true;
  return false;
}

void Control::setFocus() {
  if (!canFocus()) return;
  if (GtkWidget* target = focusWidget()) gtk_widget_grab_focus(target);
  // Without a display, or while the window is not active, no focus event comes:
  // the form is told directly (a second notice changes nothing).
  form()->noteFocus(this);
}

bool Control::focused() const { return const_cast<Control*>(this)->form()->activeControl() == this; }

void Control::peerFocusIn() {
  if (Form* owner = form()) owner->noteFocus(this);
}

void Control::createPeers() {
  // A hidden control gets its peer when first shown: the window appears sooner
  // without the widgets (and fonts) of panels that no one sees yet.
  if (!visible_ && parent_) {
    peerPending_ = true;
    return;
  }
  if (!peer_) {
    peerPending_ = false;
    peer_ = makePeer();
    placePeer();
    applyColor();
    applyFont();
    applyLook();
    gtk_widget_set_sensitive(peer_, enabled_);
    peerCreated();
    pushAccessible();
    if (GtkWidget* target = focusWidget()) {
      connectFocus(target);
      if (gtk_widget_get_can_focus(target)) attachFocusRing(*this, target);
      // It was given the focus while it waited for its peer.
      const Form* owner = form();
      // Focus given before the peer existed is only recorded by the form, so it is carried out on
      // the new widget here.
      if (owner && owner->activeControl() == this && canFocus()) gtk_widget_grab_focus(target);
    }
  }
  for (Control* child : children_) {
    // Under a panel it would cost its widgets and fonts for nothing until uncovered.
    if (!child->peer_ && child->visible_ && child->mayWaitUnderCover() && child->coveredByLaterSibling())
      child->peerPending_ = true;
    else
      child->createPeers();
  }
  // A parentless control is not shown here; every other visible control shows its peer once its
  // children are built.
  if (visible_ && parent_) gtk_widget_show(peer_);
}

bool Control::laterSiblingThat(bool (*lies)(const Control& sibling, const Control& self)) const {
  if (!parent_) return false;
  const auto& siblings = parent_->children_;
  auto later = std::find(siblings.begin(), siblings.end(), this);
  if (later == siblings.end()) return false;
  for (++later; later != siblings.end(); ++later)
    if ((*later)->visible_ && (*later)->opaque() && lies(**later, *this)) return true;
  return false;
}

bool Control::coveredByLaterSibling() const {
  return laterSiblingThat([](const Control& s, const Control& c) {
    // Edges are inclusive. A sibling at (0,0) sized 100×100 covers a control at (10,10) sized
    // 90×90, because 10+90 <= 100.
    return s.left_ <= c.left_ && s.top_ <= c.top_ && c.left_ + c.width_ <= s.left_ + s.width_ &&
           c.top_ + c.height_ <= s.top_ + s.height_;
  });
}

bool Control::overlappedByLaterSibling() const {
  return laterSiblingThat([](const Control& s, const Control& c) {
    // The comparisons are strict, so touching edges do not overlap. A control at left 100 beside a
    // sibling spanning 0 to 100 gives 100 < 100, which is false.
    return s.left_ < c.left_ + c.width_ && c.left_ < s.left_ + s.width_ && s.top_ < c.top_ + c.height_ &&
           c.top_ < s.top_ + s.height_;
  });
}

void Control::makeWaitingPeers(const Control* before) {
  if (!childContainer()) return;  // no peers yet: they come with the container's
  bool made = false;
  for (Control* child : children_) {
    if (child == before) break;
    if (child->peer_) {
      // Without a limit, children that already have peers and are no longer covered are told
      // through uncovered().
      if (!before && !child->coveredByLaterSibling()) child->uncovered();
      continue;
    }
    if (!child->peerPending_ || !child->visible_) continue;
    // Without a limit, a waiting child that is still covered keeps waiting.
    if (!before && child->coveredByLaterSibling()) continue;
    child->createPeers();
    made = true;
  }
  if (!made) return;
  if (Form* owner = form()) owner->peersAdded(this);
  // restackSiblings walks the whole list of the front child's siblings, which is every child of
  // this control, so all of them are raised again in order.
  children_.front()->restackSiblings();
}

void Control::applyColor() {
  // clDefault leaves the theme's background untouched.
  if (color_ == clDefault) return;
  const GdkColor c = gdkColor(color_);
  gtk_widget_modify_bg(peer_, GTK_STATE_NORMAL, &c);
}

void Control::applyFont() {}

void Control::connectFocus(GtkWidget* widget) {
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(controlFocusIn), this);
}

void Control::restackSiblings() {
  if (!parent_) return;
  for (Control* sibling : parent_->children_) {
    GtkWidget* w = sibling->peer_;
    // Only realized widgets with their own GdkWindow can be raised. Raising them in list order
    // leaves the last sibling on top.
    if (sibling->visible_ && w && gtk_widget_get_realized(w) && gtk_widget_get_has_window(w))
      gdk_window_raise(gtk_widget_get_window(w));
  }
}

}  // namespace widgets
