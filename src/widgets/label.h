#pragma once
// A label: text painted on its parent's surface. It sizes itself to its text unless
// told otherwise, and can carry a canvas to draw on.
#include <memory>
#include <string>

#include "widgets/control.h"

namespace widgets {

class Canvas;

class Label : public Control {
 public:
  Label(std::string name, Control* parent);
  ~Label() override;

  const std::string& caption() const { return caption_; }
  // Lines are separated by a carriage return or a line feed.
  void setCaption(const std::string& caption);

  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool autoSize);
  bool transparent() const { return transparent_; }
  void setTransparent(bool transparent);

  // The drawing surface of the label, made on first use with the label's size and
  // filled with its colour. What is drawn stays until drawn over.
  Canvas& canvas();
  bool hasCanvas() const { return canvas_ != nullptr; }

 protected:
  GtkWidget* makePeer() override;
  void applyColor() override;
  void applyFont() override;
  void fontChanged() override { fitToText(); }
  void measure(int& width, int& height) const override;
  bool sizesItself() const override { return autoSize_ && transparent_; }
  // A text stays where assistive tools read the window, covered or not; under a
  // panel it waits only for its font, which costs a font match of its own.
  bool mayWaitUnderCover() const override { return !transparent_; }
  void uncovered() override;

 private:
  friend struct LabelPeer;
  void fitToText();
  void pushCaption();

  std::string caption_;
  bool autoSize_{true};
  bool transparent_{true};
  bool fontWaiting_{false};
  std::unique_ptr<Canvas> canvas_;
};

}  // namespace widgets
