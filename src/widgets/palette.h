#pragma once
// The look of the window: the form data's colours, or a high-contrast one for
// pupils who need it (the desktop's high-contrast theme, or `zedix --contraste`).
// In the high-contrast look every text is ink on paper in every state, and a box
// judged wrong or right is told by more than its colour.
#include <string>

#include "widgets/types.h"

namespace widgets {

enum class Look { FormColours, HighContrast, HighContrastInverse };

Look look();
// Chosen once, before the window is built.
void setLook(Look look);
bool highContrast();

// Whether a GTK theme name is one that a desktop sets for high contrast
// ("HighContrast", "HighContrastInverse", "ContrastHigh"...), and an inverse one.
bool themeAsksHighContrast(const std::string& themeName);
bool themeIsInverse(const std::string& themeName);

// The colours of the high-contrast look.
struct Palette {
  Color paper;     // every background
  Color ink;       // every text, borders and marks
  Color dim;       // the text of a disabled control, and an inactive selection
  Color hover;     // a button under the pointer
  Color pressed;   // a button held down
};
const Palette& palette();

// The colours of a picture drawn on a canvas. In the high-contrast look a fill is
// paper, or ink when it is light (the bar that rises over a dark field), and a
// line or a text is ink.
Color shownFill(Color color);
Color shownLine(Color color);

// The width of the border that marks a box judged wrong in the high-contrast look,
// at the layout's size (it grows with the form).
inline constexpr int kWrongBorderWidth = 5;

}  // namespace widgets
