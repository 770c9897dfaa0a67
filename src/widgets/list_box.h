#pragma once
// A list box of text items. The peer is refreshed in one go after a batch of
// changes, so filling it with many items stays quick.
#include <string>
#include <vector>

#include "widgets/control.h"

namespace widgets {

class ListBox : public Control {
 public:
  ListBox(std::string name, Control* parent) : Control(std::move(name), parent) {}
  ~ListBox() override;

  const std::vector<std::string>& items() const { return items_; }
  std::size_t count() const { return items_.size(); }
  const std::string& item(std::size_t index) const { return items_.at(index); }
  void clear();
  void addItem(const std::string& item);

 protected:
  GtkWidget* makePeer() override;
  void applyColor() override;
  void applyFont() override;
  GtkWidget* focusWidget() const override { return view_; }

 private:
  friend struct ListPeer;
  void scheduleSync();
  void sync();

  std::vector<std::string> items_;
  GtkWidget* view_{nullptr};
  unsigned syncSource_{0};
};

}  // namespace widgets
