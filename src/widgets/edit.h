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

  Notify onChange, onExit, onDblClick;
  KeyNotify onKeyPress;

  // What a pupil does, for the tests and the peer alike. typeChar goes through the
  // key handler, then edits the text at its end; the Enter key may instead go to
  // the form's default button.
  void typeChar(char c);
  void typeText(const std::string& text);
  void doubleClick();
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

  std::string text_;
  bool readOnly_{false};
  int maxLength_{0};
  Alignment alignment_{Alignment::Left};
  unsigned long changedSignal_{0};
};

}  // namespace widgets
