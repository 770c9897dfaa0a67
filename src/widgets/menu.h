#pragma once
// The main menu: a bar of items, each with an optional submenu.
#include <memory>
#include <string>
#include <vector>

#include "widgets/component.h"

typedef struct _GtkWidget GtkWidget;

namespace widgets {

class MenuItem : public Component {
 public:

  MenuItem(std::string name, std::string caption)
      : Component(std::move(name)), caption_(std::move(caption)) {}

  const std::string& caption() const { return caption_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  MenuItem* parentItem() const { return parent_; }
  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
  MenuItem& add(std::unique_ptr<MenuItem> item);

  Notify onClick;

  // Whether the pupil can reach this item: it and every item above it are enabled.
  bool reachable() const;
  // A choice by the pupil: runs the handler if the item can be reached.
  void click();

  GtkWidget* makePeer();

 private:
  std::string caption_;
  bool enabled_{true};
  MenuItem* parent_{nullptr};
  std::vector<std::unique_ptr<MenuItem>> items_;
  GtkWidget* peer_{nullptr};
};

class MainMenu : public Component {
 public:
  explicit MainMenu(std::string name) : Component(std::move(name)) {}

  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
  MenuItem& add(std::unique_ptr<MenuItem> item);

  // A GtkMenuBar of the given height in pixels.
  GtkWidget* makePeer(int height);

 private:
  std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace widgets
