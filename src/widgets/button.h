#pragma once
// A push button (also the bitmap buttons, which carry no picture here).
#include <string>

#include "widgets/control.h"

namespace widgets {

class Button : public Control {
 public:

  Button(std::string name, Control* parent) : Control(std::move(name), parent) {}

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);
  int modalResult() const { return modalResult_; }
  void setModalResult(int result) { modalResult_ = result; }
  // Whether a click gives the button the focus. An on-screen key does not: the box
  // being filled keeps it. Tab still reaches the button.
  bool focusOnClick() const { return focusOnClick_; }
  void setFocusOnClick(bool focusOnClick);

  Notify onClick;

  // A click by the pupil: only a showing, enabled button reacts.
  void click();

 protected:
  GtkWidget* makePeer() override;
  void peerCreated() override;
  void applyColor() override;
  void applyFont() override;

 private:
  std::string caption_;
  int modalResult_{0};
  bool focusOnClick_{true};
};

}  // namespace widgets
