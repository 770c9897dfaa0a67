/*
 * Declares the panel control, which paints its own background, caption and bevel. It is also the
 * container its child controls are placed in, since childContainer returns its own peer.
 */
#pragma once
// A panel: a coloured area that holds other controls.
#include <string>

#include "widgets/control.h"

namespace widgets {

class Panel : public Control {
 public:
  enum class Bevel { None, Raised };

  Panel(std::string name, Control* parent) : Control(std::move(name), parent) {}

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);
  Bevel bevel() const { return bevel_; }
  // Only stores the bevel and, unlike setCaption, queues no redraw.
  void setBevel(Bevel bevel) { bevel_ = bevel; }

 protected:
  GtkWidget* makePeer() override;
  GtkWidget* childContainer() const override { return peer_; }
  void applyColor() override;
  bool opaque() const override { return true; }

 private:
  friend struct PanelPeer;
  std::string caption_;
  Bevel bevel_{Bevel::None};
};

}  // namespace widgets
