/*
 * Edit keeps its own text_ as the one true text and mirrors it into a GtkEntry peer when there is
 * one, while EditPeer's static callbacks turn the entry's signals into calls on the Edit passed as
 * their data. Keys, whether from the peer or from tests through typeChar and typeCharacter, pass
 * through onKeyPress, which may change or zero them; applyKey then edits text_ at its end and the
 * entry in step, with the changed signal blocked so the edit does not come back through
 * textFromPeer. Every handler runs through dispatch. peerCreated needs peer_ already set by
 * makePeer, since it connects the signals with this as their data.
 */
#include "widgets/edit.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include "widgets/application.h"
#include "widgets/dispatch.h"
#include "widgets/form.h"
#include "widgets/gtk_util.h"
#include "rules/utf8.h"

namespace widgets {

struct EditPeer {
  static void changed(GtkEditable* editable, gpointer self) {
    // Typing in the entry lands here: text_ follows the peer and nothing is pushed back to it.
    static_cast<Edit*>(self)->textFromPeer(gtk_entry_get_text(GTK_ENTRY(editable)));
  }

  static gboolean keyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    Edit& edit = *static_cast<Edit*>(self);
    // Without a key handler GTK handles the key on its own.
    if (!edit.onKeyPress) return FALSE;
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;  // shortcuts, not characters
    char key;
    switch (event->keyval) {
      case GDK_BackSpace: key = 8; break;
      case GDK_Return:
      case GDK_KP_Enter: key = 13; break;
      default: {
        const guint32 unicode = gdk_keyval_to_unicode(event->keyval);
        if (unicode == 0) return FALSE;  // a movement or function key
        // Outside ASCII the handler sees a character that no filter lets through.
        key = unicode < 128 ? static_cast<char>(unicode) : static_cast<char>(0x7F);
      }
    }
    // The handler gets key by reference and may set it to 0 to discard it.
    dispatch([&] { edit.onKeyPress(edit, key); });
    // TRUE, for a zeroed key only, stops GTK inserting the character; a key the handler replaces
    // with another reaches the entry as it was pressed.
    return key == 0;
  }

  static gboolean buttonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    Edit& edit = *static_cast<Edit*>(self);
    // Only a left double click with a handler is taken; TRUE stops the entry's own handling of it.
    if (event->type != GDK_2BUTTON_PRESS || event->button != 1 || !edit.onDblClick) return FALSE;
    edit.doubleClick();
    return TRUE;
  }

  // The press has placed the cursor and the focus: the tap then selects the whole text.
  static gboolean buttonRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
    if (event->button == 1) static_cast<Edit*>(self)->tap();
    return FALSE;
  }
};

void Edit::setText(const std::string& text) { changeText(text); }

void Edit::changeText(const std::string& text) {
  // The remembered selection is dropped even when the text stays the same.
  selectedAll_ = false;
  if (text == text_) return;
  text_ = text;
  withdrawJudgement();
  pushText();
  if (onChange) dispatch([this] { onChange(*this); });
}

void Edit::textFromPeer(const std::string& text) {
  selectedAll_ = false;
  if (text == text_) return;
  text_ = text;
  withdrawJudgement();
  if (onChange) dispatch([this] { onChange(*this); });
}

void Edit::pushText() {
  if (!peer_) return;
  // Blocked so that the entry's changed signal does not run textFromPeer and the change handler a
  // second time.
  g_signal_handler_block(peer_, changedSignal_);
  gtk_entry_set_text(GTK_ENTRY(peer_), text_.c_str());
  g_signal_handler_unblock(peer_, changedSignal_);
}

void Edit::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (peer_) gtk_editable_set_editable(GTK_EDITABLE(peer_), !readOnly_);
}

void Edit::setMaxLength(int length) {
  maxLength_ = length;
  if (peer_) gtk_entry_set_max_length(GTK_ENTRY(peer_), maxLength_);
}

void Edit::setAlignment(Alignment alignment) {
  alignment_ = alignment;
  if (peer_) gtk_entry_set_alignment(GTK_ENTRY(peer_), alignment_ == Alignment::Center ? 0.5f : 0.0f);
}

void Edit::typeChar(char c) { typeKey(c, std::string(1, c)); }

void Edit::typeCharacter(const std::string& character) {
  if (character.empty()) return;
  // Outside ASCII the handler sees DEL, which no filter lets through as text.
  typeKey(static_cast<unsigned char>(character[0]) < 128 ? character[0] : static_cast<char>(0x7F), character);
}

void Edit::typeKey(char key, const std::string& character) {
  if (!isShowing() || !enabled()) return;
  // When the form's default button takes Enter, the key handler never sees it.
  if (key == '\r' && form() && form()->handleReturnKey()) return;
  // Kept to see whether the handler changed the key: 'a' turned into 'A' inserts "A", while "é"
  // arriving as 0x7F and left alone inserts "é".
  const char came = key;
  if (onKeyPress) dispatch([&] { onKeyPress(*this, key); });
  if (key == 0 || readOnly_) return;
  applyKey(key, key == came ? character : std::string(1, key));
}

void Edit::applyKey(char key, const std::string& inserted) {
  // Taken before the text changes, as the whole text is replaced if it was all selected.
  const bool replace = allSelected();
  std::string edited = text_;
  if (key == '\b') {
    dropLastCharacter(edited);
  } else if (static_cast<unsigned char>(key) < 32) {
    return;  // Enter and other control characters insert nothing
  } else if (replace) {
    edited = inserted;
  } else {
    // The limit counts characters, and a replacement skips it: with a limit of 3, "abc" takes no
    // more keys.
    if (maxLength_ > 0 && utf8Length(edited) >= static_cast<std::size_t>(maxLength_)) return;
    edited += inserted;
  }
  selectedAll_ = false;
  if (peer_) {
    // The peer is edited as a key edits it, at the end of its text, rather than given
    // its whole text again: a tapped key costs what a pressed one does.
    GtkEditable* editable = GTK_EDITABLE(peer_);
    g_signal_handler_block(peer_, changedSignal_);
    // GTK's editable positions count characters, not bytes.
    const gint length = static_cast<gint>(utf8Length(text_));
    if (edited != text_ && replace) {
      gtk_entry_set_text(GTK_ENTRY(peer_), edited.c_str());
    } else if (edited != text_ && key == '\b') {
      // Removes the last character, between positions length-1 and length.
      gtk_editable_delete_text(editable, length - 1, length);
    } else if (edited != text_) {
      gint at = length;
      gtk_editable_insert_text(editable, inserted.c_str(), static_cast<gint>(inserted.size()), &at);
    }
    // The next key goes after the text, whatever was selected.
    gtk_editable_set_position(editable, -1);
    g_signal_handler_unblock(peer_, changedSignal_);
  }
  if (edited == text_) return;
  text_ = edited;
  if (onChange) dispatch([this] { onChange(*this); });
}

bool Edit::allSelected() const {
  if (!peer_) return selectedAll_;
  gint start = 0, end = 0;
  // With no selection the text does not count as all selected, even when it is empty.
  if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(peer_), &start, &end)) return false;
  // For "été" the bounds must be 0 and 3.
  return start == 0 && end == static_cast<gint>(utf8Length(text_));
}

void Edit::selectAll() {
  // Without a peer an empty text never counts as selected.
  selectedAll_ = !text_.empty();
  if (!peer_) return;
  gtk_editable_select_region(GTK_EDITABLE(peer_), 0, -1);
  // A first click also moves the focus, and GTK places the cursor once that is
  // done: the selection is made again after it.
  g_idle_add(
      [](gpointer widget) -> gboolean {
        // The reference taken below keeps the widget alive until this runs; it is released here.
        if (gtk_widget_has_focus(GTK_WIDGET(widget))) gtk_editable_select_region(GTK_EDITABLE(widget), 0, -1);
        g_object_unref(widget);
        return FALSE;
      },
      g_object_ref(peer_));
}

void Edit::tap() {
  if (!isShowing() || !enabled()) return;
  if (Application::instance().touch()) {
    setFocus();
    selectAll();
  }
  // The click handler runs whether or not the application is played by touch.
  if (onClick) dispatch([this] { onClick(*this); });
}

void Edit::typeText(const std::string& text) {
  // Byte by byte, so a multibyte UTF-8 character becomes several keys; typeCharacter keeps one
  // whole.
  for (char c : text) typeChar(c);
}

void Edit::paste(const std::string& text) {
  if (!isShowing() || !enabled() || readOnly_) return;
  std::string edited = text_ + text;
  // Cut to the limit in characters: "ab" plus "cde" with a limit of 4 gives "abcd".
  if (maxLength_ > 0) edited = firstCharacters(edited, static_cast<std::size_t>(maxLength_));
  changeText(edited);
}

void Edit::doubleClick() {
  if (!isShowing() || !enabled()) return;
  if (onDblClick) dispatch([this] { onDblClick(*this); });
}

void Edit::focusLeft() {
  selectedAll_ = false;
  if (onExit) dispatch([this] { onExit(*this); });
}

GtkWidget* Edit::makePeer() {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), text_.c_str());
  gtk_editable_set_editable(GTK_EDITABLE(entry), !readOnly_);
  gtk_entry_set_max_length(GTK_ENTRY(entry), maxLength_);
  gtk_entry_set_alignment(GTK_ENTRY(entry), alignment_ == Alignment::Center ? 0.5f : 0.0f);
  return entry;
}

void Edit::peerCreated() {
  // The id is kept for blocking this handler while the text is set from code.
  changedSignal_ = g_signal_connect(peer_, "changed", G_CALLBACK(EditPeer::changed), this);
  g_signal_connect(peer_, "key-press-event", G_CALLBACK(EditPeer::keyPress), this);
  g_signal_connect(peer_, "button-press-event", G_CALLBACK(EditPeer::buttonPress), this);
  // A click handler set after the peer exists gets no release signal unless the application is
  // played by touch.
  if (Application::instance().touch() || onClick)
    g_signal_connect(peer_, "button-release-event", G_CALLBACK(EditPeer::buttonRelease), this);
}

void Edit::applyColor() {
  // The default colour leaves the theme's base.
  if (color() == clDefault) return;
  const GdkColor c = gdkColor(color());
  gtk_widget_modify_base(peer_, GTK_STATE_NORMAL, &c);
}

void Edit::applyFont() { applyEntryFont(peer_, font()); }

}  // namespace widgets
