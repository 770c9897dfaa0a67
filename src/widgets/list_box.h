#pragma once
// A list box of text items. The items share one buffer, and the peer is refreshed
// in one go after a batch of changes, so a list of many thousand lines fills fast.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgets/control.h"

namespace widgets {

class ListBox : public Control {
 public:
  ListBox(std::string name, Control* parent) : Control(std::move(name), parent) {}
  ~ListBox() override;

  std::size_t count() const { return spans_.size(); }
  std::string_view item(std::size_t index) const;
  // Views of every item, valid until the list changes.
  std::vector<std::string_view> itemViews() const;
  // A copy of every item.
  std::vector<std::string> items() const;
  void clear();
  void addItem(std::string_view item);

 protected:
  GtkWidget* makePeer() override;
  void applyColor() override;
  void applyFont() override;
  GtkWidget* focusWidget() const override { return view_; }

 private:
  friend struct ListPeer;
  void scheduleSync();
  void sync();

  std::string text_;                                     // every item, end to end
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset and length of each
  GtkWidget* view_{nullptr};
  unsigned syncSource_{0};
};

}  // namespace widgets
