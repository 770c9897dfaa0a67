#pragma once
// A one-line edit box.
#include <string>

#include "widgets/control.h"

namespace widgets {

class Edit : public Control {
 public:

  enum class Alignment { Left, Center };

  Edit(std::string name, Control* parent) : Control(std::move(name), parent) {}

  const std::string& text() const { return text_; }
  // A change from code runs the change handler, as typing does (when the text
  // really changes).
  void setText(const std::string& text);

  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  int maxLength() const { return maxLength_; }  // 0: no limit
  void setMaxLength(int length);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment);

  Notify onChange, onExit, onDblClick, onClick;
  KeyNotify onKeyPress;

  // What a pupil does, for the tests and the peer alike. typeChar goes through the
  // key handler, then edits the text at its end; the Enter key may instead go to
  // the form's default button.
  void typeChar(char c);
  void typeText(const std::string& text);
  void doubleClick();
  // One character (a UTF-8 sequence) typed as a key would be, an on-screen key's:
  // the key handler sees it (outside ASCII as a character no filter lets through)
  // and may discard it; "\b" removes the last character. A selection that covers
  // the whole text is replaced, as typing over it does.
  void typeCharacter(const std::string& character);
  // A click or a tap. When the application is played by touch the box takes the
  // focus and its whole text is selected, so that the first key replaces it; then
  // the click handler runs.
  void tap();
  // The whole text is selected (with a display, as the peer shows it).
  bool allSelected() const;
  void selectAll();
  // Puts text in as a paste would: no key handler, but the change handler runs.
  void paste(const std::string& text);

  void focusLeft() override;

 protected:
  GtkWidget* makePeer() override;
  void peerCreated() override;
  void applyColor() override;
  void applyFont() override;

 private:
  friend struct EditPeer;
  void textFromPeer(const std::string& text);
  // The text becomes `text`: shown by the peer, and the change handler runs,
  // unless nothing changed.
  void changeText(const std::string& text);
  void pushText();
  // A key as the handler sees it, typing `character` unless the handler changes it.
  void typeKey(char key, const std::string& character);
  // The text after a key: `key` as the handler left it, `inserted` what it inserts.
  void applyKey(char key, const std::string& inserted);

  std::string text_;
  bool readOnly_{false};
  int maxLength_{0};
  Alignment alignment_{Alignment::Left};
  unsigned long changedSignal_{0};
  bool selectedAll_{false};  // without a display
};

}  // namespace widgets
