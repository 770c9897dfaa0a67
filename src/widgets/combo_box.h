#pragma once
// A combo box with an editable text field and a drop-down list.
#include <string>
#include <vector>

#include "widgets/control.h"

namespace widgets {

class ComboBox : public Control {
 public:

  ComboBox(std::string name, Control* parent) : Control(std::move(name), parent) {}
  ~ComboBox() override;

  const std::string& text() const { return text_; }
  // A change from code does not run the change handler.
  void setText(const std::string& text);

  const std::vector<std::string>& items() const { return items_; }
  void clearItems();
  void addItem(const std::string& item);
  void setItems(std::vector<std::string> items);
  // One item more at index (0 to the count): one row for the peer's list.
  void insertItem(std::size_t index, const std::string& item);

  Notify onChange;

  // What a pupil does: each runs the change handler.
  void typeChar(char c);
  void typeText(const std::string& text);
  void selectItem(std::size_t index);
  void userSetText(const std::string& text);

 protected:
  GtkWidget* makePeer() override;
  void peerCreated() override;
  void applyColor() override;
  void applyFont() override;
  GtkWidget* focusWidget() const override;

 private:
  friend struct ComboPeer;
  void textFromPeer(const std::string& text);
  void pushText();
  void scheduleItemsSync();
  void syncItems();

  std::string text_;
  std::vector<std::string> items_;
  unsigned long changedSignal_{0};
  unsigned syncSource_{0};
  GtkWidget* popupList_{nullptr};  // GTK's list in the pop-up, once found; null when destroyed
};

}  // namespace widgets
