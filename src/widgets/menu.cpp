/*
 * Builds and drives a tree of menu items: MainMenu holds the top items, each MenuItem owns its
 * children, and makePeer turns the tree into GTK menu widgets from the top down. A GTK activation
 * comes back through menuItemActivated to click, which checks reachable before dispatching the
 * item's handler.
 */
#include "widgets/menu.h"

#include <gtk/gtk.h>

#include "widgets/dispatch.h"

namespace widgets {

namespace {
extern "C" void menuItemActivated(GtkMenuItem*, gpointer self) { static_cast<MenuItem*>(self)->click(); }
}  // namespace

void MenuItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (peer_) gtk_widget_set_sensitive(peer_, enabled_);
}

// Sets the parent link that reachable walks; MainMenu::add sets none, so a top item's chain ends
// at the item itself.
MenuItem& MenuItem::add(std::unique_ptr<MenuItem> item) {
  item->parent_ = this;
  items_.push_back(std::move(item));
  return *items_.back();
}

bool MenuItem::reachable() const {
  for (const MenuItem* item = this; item; item = item->parent_)
    if (!item->enabled_) return false;
  return true;
}

void MenuItem::click() {
  if (reachable() && onClick) dispatch([this] { onClick(*this); });
}

GtkWidget* MenuItem::makePeer() {
  peer_ = gtk_menu_item_new_with_label(caption_.c_str());
  gtk_widget_set_sensitive(peer_, enabled_);
  if (!items_.empty()) {
    GtkWidget* submenu = gtk_menu_new();
    // Each child builds its own peer, recursively, so setEnabled on an item at any level reaches
    // its live widget.
    for (auto& item : items_) gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item->makePeer());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(peer_), submenu);
  }
  g_signal_connect(peer_, "activate", G_CALLBACK(menuItemActivated), this);
  gtk_widget_show_all(peer_);
  return peer_;
}

MenuItem& MainMenu::add(std::unique_ptr<MenuItem> item) {
  items_.push_back(std::move(item));
  return *items_.back();
}

GtkWidget* MainMenu::makePeer(int height) {
  GtkWidget* bar = gtk_menu_bar_new();
  gtk_widget_set_name(bar, "zedix-menu-bar");
  for (auto& item : items_) gtk_menu_shell_append(GTK_MENU_SHELL(bar), item->makePeer());
  // GTK's own bar is taller than the layout allows; its height is fixed here.
  gtk_widget_set_size_request(bar, -1, height);
  return bar;
}

}  // namespace widgets
