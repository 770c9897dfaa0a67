#pragma once
// The base of every visible control: the model state that the program reads and
// writes, mirrored into a GTK 2 peer when the application runs with a display.
#include <string>
#include <vector>

#include "widgets/accessibility.h"
#include "widgets/component.h"
#include "widgets/types.h"

typedef struct _GtkWidget GtkWidget;

namespace widgets {

class Form;

class Control : public Component {
 public:
  Control(std::string name, Control* parent);
  ~Control() override;

  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }
  Form* form();

  int left() const { return left_; }
  int top() const { return top_; }
  int width() const {
    settleSize();
    return width_;
  }
  int height() const {
    settleSize();
    return height_;
  }
  void setBounds(int left, int top, int width, int height);
  void setLeft(int left);

  bool visible() const { return visible_; }
  void setVisible(bool visible);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  // Visible, and so are all its parents up to the form.
  bool isShowing() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  Color color() const { return color_; }
  void setColor(Color color);

  const Font& font() const { return font_; }
  void setFont(const Font& font);

  // What a screen reader is told about the control (widgets/accessibility.cpp).
  const Accessible& accessible() const { return accessible_; }
  void setAccessible(const Accessible& accessible);
  // The name said for the control: its own, or the caption it shows.
  std::string accessibleName() const;
  // The description said, with how the control was judged.
  std::string spokenDescription() const;
  void setAccessibleName(const std::string& name);
  void setAccessibleDescription(const std::string& description);
  // The value of a progress bar (the gauge says the score with it).
  void setAccessibleValue(int value);
  // The count shown with a progress bar, and how it reads.
  void setAccessiblePart(int value, const std::string& text);
  Mark mark() const { return mark_; }
  // The pupil changed the text since it was judged: a screen reader is no longer
  // told the judgement (the colour stays until the next check, as on screen).
  void withdrawJudgement();
  // How a box was judged: said to a screen reader, drawn in the high-contrast look.
  void setMark(Mark mark);
  // The widget whose ATK object speaks for the control (with a display).
  GtkWidget* accessibleWidget() const;
  // Tells a screen reader a text through this control, the focused one; false
  // when no screen reader can hear it (no display, no accessibility bridge).
  bool announce(const std::string& text);

  int tabOrder() const { return tabOrder_; }
  void setTabOrder(int order) { tabOrder_ = order; }

  // Whether the control could take the keyboard focus now: the form is shown and
  // the control is showing and enabled.
  virtual bool canFocus() const;
  void setFocus();
  bool focused() const;

  // Builds the GTK peer of this control and of its children (with a display only).
  // A hidden control gets its peer when first shown, and one that lies wholly under
  // a later opaque sibling when that sibling goes or moves (or a later sibling gets
  // its peer, to keep the drawing order).
  void createPeers();
  GtkWidget* peer() const { return peer_; }
  // Makes the peers of the children still waiting under a cover (with a display).
  void makeCoveredPeers() { makeWaitingPeers(this); }

  // Called by the peer's trampolines when the toolkit gives this control the focus.
  void peerFocusIn();
  // The focus left: the description said meanwhile gives way to its own.
  void restoreDescription();
  // The focus moved from this control to another one.
  virtual void focusLeft() {}

 protected:
  // Makes the peer widget. Called once, after the parent's peer exists.
  virtual GtkWidget* makePeer() = 0;
  // The GTK container children are put into (a GtkFixed), for container controls.
  virtual GtkWidget* childContainer() const { return nullptr; }
  // Pushes colour and font into the peer; the base does the common part.
  virtual void applyColor();
  virtual void applyFont();
  // The widget that takes the focus and carries the text of the control.
  virtual GtkWidget* focusWidget() const { return peer_; }
  // Called once the peer is placed; subclasses connect their signals here.
  virtual void peerCreated() {}
  // The font changed (a label fits itself to its text again).
  virtual void fontChanged() {}
  // Pushes the accessible state into the peer's ATK object. The focused control
  // keeps what it last said until the focus leaves it: a change of its description
  // is what some screen readers speak.
  void pushAccessible();
  // Paints the peer in the high-contrast look, over what applyColor and applyFont
  // set (widgets/palette.cpp); nothing in the form data's colours.
  void applyLook();

  // A control that sizes itself to its content marks its size out of date; it is
  // measured when it is next read. With a display the peer sizes itself meanwhile,
  // so a size no one reads is never measured.
  void sizeOutdated() { sizeOutdated_ = true; }
  virtual void measure(int& width, int& height) const {
    (void)width;
    (void)height;
  }
  // Whether the peer takes its natural size rather than the model's.
  virtual bool sizesItself() const { return false; }
  // Whether the control paints its whole area (hides what lies under it).
  virtual bool opaque() const { return false; }
  // Whether its peer may wait while a sibling covers it.
  virtual bool mayWaitUnderCover() const { return true; }
  // Wholly, or partly, under a later opaque sibling. A control that sizes itself
  // counts with its last known size, the layout's until it is measured.
  bool coveredByLaterSibling() const;
  bool overlappedByLaterSibling() const;
  // A later sibling, shown and opaque, for which lies(sibling, *this) holds.
  bool laterSiblingThat(bool (*lies)(const Control& sibling, const Control& self)) const;
 public:
  // Wholly under a later opaque sibling of itself or of one of its parents: the
  // pupil cannot see it, so neither Tab nor the start of the window lands on it.
  bool covered() const;
  // Wholly or partly under such a sibling: Tab passes it, a click cannot reach it
  // whole, and what shows of it is no place for typing.
  bool underCover() const;
 protected:
  // The sibling that covered it went or moved away (its peer exists).
  virtual void uncovered() {}

  void connectFocus(GtkWidget* widget);
  // Keeps the stacking of windowed siblings in creation order: later above earlier.
  void restackSiblings();
  // Gives the peer its place and size in the parent's container.
  void placePeer();

  GtkWidget* peer_{nullptr};
  bool peerPending_{false};

 private:
  void settleSize() const;
  // Makes the waiting peers of the children that come before `before` (every one,
  // covered or not), or without it those of the children no longer covered, and
  // tells the children that have peers and are no longer covered.
  void makeWaitingPeers(const Control* before);

  Control* parent_;
  std::vector<Control*> children_;
  int left_{0}, top_{0}, width_{0}, height_{0};
  bool sizeOutdated_{false};
  bool visible_{true};
  bool enabled_{true};
  Color color_{clDefault};
  Font font_;
  int tabOrder_{-1};
  Accessible accessible_;
  Mark mark_{Mark::None};
  bool judgementWithdrawn_{false};
};

}  // namespace widgets
