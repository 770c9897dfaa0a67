#include "widgets/list_box.h"

#include <gtk/gtk.h>

#include "widgets/gtk_util.h"
#include "rules/utf8.h"

namespace widgets {

struct ListPeer {
  static gboolean sync(gpointer self) {
    ListBox& list = *static_cast<ListBox*>(self);
    list.syncSource_ = 0;
    list.sync();
    return FALSE;
  }
};

ListBox::~ListBox() {
  if (syncSource_) g_source_remove(syncSource_);
}

std::string_view ListBox::item(std::size_t index) const {
  const auto& [offset, length] = spans_.at(index);
  return std::string_view(text_).substr(offset, length);
}

std::vector<std::string_view> ListBox::itemViews() const {
  std::vector<std::string_view> views;
  views.reserve(spans_.size());
  for (std::size_t i = 0; i < spans_.size(); ++i) views.push_back(item(i));
  return views;
}

std::vector<std::string> ListBox::items() const {
  std::vector<std::string> copies;
  copies.reserve(spans_.size());
  for (std::size_t i = 0; i < spans_.size(); ++i) copies.emplace_back(item(i));
  return copies;
}

void ListBox::clear() {
  text_.clear();
  spans_.clear();
  scheduleSync();
}

void ListBox::addItem(std::string_view item) {
  spans_.emplace_back(text_.size(), item.size());
  text_.append(item);
  scheduleSync();
}

void ListBox::scheduleSync() {
  if (view_ && !syncSource_) syncSource_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, ListPeer::sync, this, nullptr);
}

namespace {
// The longest item shown whole. Pango lays out the whole text of each row it draws,
// at tens of bytes per character: a line of 100 MiB froze the window for minutes
// and took GiBs. A thousand characters are several times the box's width in any
// font, so what is cut was never in sight, and such a row still draws in well under
// a millisecond. The item itself stays whole.
constexpr std::size_t longestShownItem = 1000;
}  // namespace

// A fresh store, filled before the view sees it, is far quicker than appending
// row by row to a store that a view watches.
void ListBox::sync() {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  std::string line;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    assignShortened(line, item(i), longestShownItem);  // GTK wants each one ended by a NUL
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, line.c_str(), -1);
  }
  gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(store));
  g_object_unref(store);
}

GtkWidget* ListBox::makePeer() {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  view_ = gtk_tree_view_new();
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view_), FALSE);
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", renderer, "text", 0, nullptr);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view_), column);
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view_), TRUE);
  gtk_container_add(GTK_CONTAINER(scrolled), view_);
  gtk_widget_show(view_);
  scheduleSync();
  return scrolled;
}

void ListBox::applyColor() {
  if (color() == clDefault) return;
  const GdkColor c = gdkColor(color());
  gtk_widget_modify_base(view_, GTK_STATE_NORMAL, &c);
}

void ListBox::applyFont() {
  if (font().name.empty() && font().height == 0) return;
  FontDescription description(font());
  gtk_widget_modify_font(view_, description.get());
}

}  // namespace widgets
