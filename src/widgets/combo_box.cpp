#include "widgets/combo_box.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "widgets/application.h"
#include "widgets/dispatch.h"
#include "widgets/gtk_util.h"
#include "widgets/scale.h"
#include "rules/utf8.h"

namespace widgets {

struct ComboPeer {
  static void changed(GtkEditable* editable, gpointer self) {
    static_cast<ComboBox*>(self)->textFromPeer(gtk_entry_get_text(GTK_ENTRY(editable)));
  }
  static gboolean sync(gpointer self) {
    ComboBox& combo = *static_cast<ComboBox*>(self);
    combo.syncSource_ = 0;
    combo.syncItems();
    return FALSE;
  }
};

static GtkWidget* entryOf(GtkWidget* combo) { return gtk_bin_get_child(GTK_BIN(combo)); }

namespace {
void measureRows(GtkWidget* list, std::size_t rows);
}

ComboBox::~ComboBox() {
  if (syncSource_) g_source_remove(syncSource_);
  if (popupList_) g_object_remove_weak_pointer(G_OBJECT(popupList_), reinterpret_cast<gpointer*>(&popupList_));
}

void ComboBox::setText(const std::string& text) {
  text_ = text;
  pushText();
}

void ComboBox::textFromPeer(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  if (onChange) dispatch([this] { onChange(*this); });
}

void ComboBox::pushText() {
  if (!peer_) return;
  GtkWidget* entry = entryOf(peer_);
  g_signal_handler_block(entry, changedSignal_);
  gtk_entry_set_text(GTK_ENTRY(entry), text_.c_str());
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);  // no selection left behind
  g_signal_handler_unblock(entry, changedSignal_);
}

void ComboBox::clearItems() {
  items_.clear();
  scheduleItemsSync();
}

void ComboBox::addItem(const std::string& item) {
  items_.push_back(item);
  scheduleItemsSync();
}

void ComboBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  scheduleItemsSync();
}

void ComboBox::insertItem(std::size_t index, const std::string& item) {
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), item);
  if (!peer_ || syncSource_) return;  // the pending refill takes it along
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(peer_));
  if (!GTK_IS_LIST_STORE(model)) {
    scheduleItemsSync();
    return;
  }
  if (popupList_) measureRows(popupList_, items_.size());
  gtk_list_store_insert_with_values(GTK_LIST_STORE(model), nullptr, static_cast<gint>(std::min(index, items_.size() - 1)),
                                    0, item.c_str(), -1);
}

void ComboBox::userSetText(const std::string& text) {
  if (!isShowing() || !enabled()) return;
  text_ = text;
  pushText();
  if (onChange) dispatch([this] { onChange(*this); });
}

void ComboBox::typeChar(char c) {
  std::string edited = text_;
  if (c == '\b') {
    dropLastCharacter(edited);
  } else if (static_cast<unsigned char>(c) >= 32 || c < 0) {
    edited += c;
  } else {
    return;
  }
  userSetText(edited);
}

void ComboBox::typeText(const std::string& text) {
  // Whole UTF-8 characters, one change each, as a keyboard gives them.
  for (std::size_t i = 0, next; i < text.size(); i = next) {
    next = characterEnd(text, i);
    userSetText(text_ + text.substr(i, next - i));
  }
}

void ComboBox::selectItem(std::size_t index) { userSetText(items_.at(index)); }

// The peer's list is refreshed once after a batch of changes.
void ComboBox::scheduleItemsSync() {
  if (peer_ && !syncSource_) syncSource_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, ComboPeer::sync, this, nullptr);
}

namespace {

// The list that GTK pops up for a combo box shown as a list: the tree view inside
// the pop-up window it keeps, found by the model it was just given. Null when the
// combo box is shown as a menu.
GtkWidget* popupListOf(GtkTreeModel* model) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w && !found; w = w->next) {
    GtkWidget* scrolled = gtk_bin_get_child(GTK_BIN(w->data));
    if (!GTK_IS_SCROLLED_WINDOW(scrolled)) continue;
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(scrolled));
    if (GTK_IS_TREE_VIEW(view) && gtk_tree_view_get_model(GTK_TREE_VIEW(view)) == model) found = view;
  }
  g_list_free(windows);
  return found;
}

// GTK sizes each row of that list by laying out its name, in the background once
// the pop-up shows, milliseconds per thousand names: the first opening of a class of
// 100,000 took seconds. Up to this many names every row is still measured, so that
// a name wider than the box gives the list a horizontal scroll bar, as it always
// did. Beyond, the names being one line each in one font, one row is measured for
// all and the list lays out only the rows it shows; a name wider than the box is
// cut at its edge. It stays so once a list was that long.
constexpr std::size_t rowsMeasuredEach = 1000;

void measureRows(GtkWidget* list, std::size_t rows) {
  GtkTreeView* view = GTK_TREE_VIEW(list);
  if (rows <= rowsMeasuredEach || gtk_tree_view_get_fixed_height_mode(view)) return;
  GList* columns = gtk_tree_view_get_columns(view);
  for (GList* c = columns; c; c = c->next)
    gtk_tree_view_column_set_sizing(GTK_TREE_VIEW_COLUMN(c->data), GTK_TREE_VIEW_COLUMN_FIXED);
  g_list_free(columns);
  gtk_tree_view_set_fixed_height_mode(view, TRUE);
}

}  // namespace

// A fresh store, filled before the combo box sees it: refilling the store it
// watches costs a signal and a relayout per name.
void ComboBox::syncItems() {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  for (const std::string& item : items_) gtk_list_store_insert_with_values(store, nullptr, -1, 0, item.c_str(), -1);
  // Once the list has been shown, it would measure the names as they come in.
  if (popupList_) measureRows(popupList_, items_.size());
  gtk_combo_box_set_model(GTK_COMBO_BOX(peer_), GTK_TREE_MODEL(store));
  if (!popupList_ && (popupList_ = popupListOf(GTK_TREE_MODEL(store)))) {
    g_object_add_weak_pointer(G_OBJECT(popupList_), reinterpret_cast<gpointer*>(&popupList_));
    measureRows(popupList_, items_.size());
  }
  g_object_unref(store);
}

GtkWidget* ComboBox::makePeer() {
  // The pop-up as a list, not GTK's default menu of one item per name: a menu of a
  // class of 20,000 took half a minute to open, while a list only measures the rows
  // it shows. The closed combo box looks the same either way.
  static const bool listStyle = [] {
    gtk_rc_parse_string(
        "style \"zedix-combo\" { GtkComboBox::appears-as-list = 1 }\n"
        "widget \"*.zedix-combo\" style \"zedix-combo\"\n");
    return true;
  }();
  (void)listStyle;
  GtkWidget* combo = gtk_combo_box_text_new_with_entry();
  gtk_widget_set_name(combo, "zedix-combo");
  gtk_entry_set_text(GTK_ENTRY(entryOf(combo)), text_.c_str());
  gtk_editable_set_position(GTK_EDITABLE(entryOf(combo)), -1);
  return combo;
}

void ComboBox::peerCreated() {
  changedSignal_ = g_signal_connect(entryOf(peer_), "changed", G_CALLBACK(ComboPeer::changed), this);
  // GTK chooses between the list and the menu when the widget gets its style, which
  // otherwise waits for the window to be realized: names given before that would
  // first fill a menu, one item per pupil, each appended at the end of a linked list.
  gtk_widget_ensure_style(peer_);
  scheduleItemsSync();
}

GtkWidget* ComboBox::focusWidget() const { return peer_ ? entryOf(peer_) : nullptr; }

void ComboBox::applyColor() {}

void ComboBox::applyFont() {
  applyEntryFont(entryOf(peer_), font());
  // Played by touch, the names of the pop-up list are a finger's targets: rows 48
  // pixels high at the form's own size, in the box's own font.
  if (!Application::instance().touch()) return;
  const FontDescription description(font(), formScale());
  const int row = static_cast<int>(std::lround(48 * formScale()));
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(peer_));
  for (GList* c = cells; c; c = c->next) {
    gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(c->data), -1, row);
    g_object_set(c->data, "font-desc", description.get(), nullptr);
  }
  g_list_free(cells);
}

}  // namespace widgets
