#pragma once
// What a screen reader is told about a control: a name, a description, a role,
// the label that names it and, for a progress bar, a value. The model holds it, so
// tests read it without a display; with one, it goes to the peer's ATK object.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace widgets {

class Control;

enum class Role {
  Automatic,  // the role of the kind of control: text, push button, label...
  Text,
  PushButton,
  Label,
  ComboBox,
  List,
  Panel,
  Picture,
  ProgressBar,
};

// How the program judged a box. Said to a screen reader (an invalid entry), and
// drawn by more than its colour in the high-contrast look.
enum class Mark { None, Right, Wrong };

struct Accessible {
  std::string name{};  // empty: the caption or text the control shows
  std::string description{};
  Role role{Role::Automatic};
  std::string labelledBy{};  // the name of the label that says what the control is for
  int value{0};              // a progress bar's value
  int maximum{0};
  // A second thing a progress bar shows, said apart from its value: a count such as
  // a score, with the words that read it ("3 points sur 10"). Empty name: none.
  std::string partName{};
  int partValue{0};
  int partMaximum{0};
  std::string partText{};
};

// The role said for a control: its own, or the one of its kind.
Role roleOf(const Control& control);
const char* roleName(Role role);

// A peer that a screen reader sees as a progress bar with a value: a drawing
// area whose ATK object implements AtkValue.
GtkWidget* newValueArea();

// A widget that lies wholly under a panel is not showing for a screen reader, nor
// focused, though GTK maps it.
void setCoveredForReaders(GtkWidget* widget, bool covered);

}  // namespace widgets
