#pragma once
// A focus ring that a pupil sees: GTK 2's own is a one-pixel dotted line, often
// in a colour close to the control's. Ours is solid, at least two pixels wide
// (times the form's scale), black or white, whichever stands out more against the
// control's background; in the high-contrast look, dashes of ink on paper, so that
// it is not taken for the solid border of a wrong box.
typedef struct _GtkWidget GtkWidget;

namespace widgets {

class Control;

inline constexpr int kFocusRingWidth = 3;

// The ring's width round an entry (or a list) or round a button, at a scale of the
// form: as wide as at the layout's size, times the scale.
int focusRingWidth(bool entry, double scale);

// Draws the ring round the control's peer while `focus` (the widget that takes
// the keyboard focus) has it.
void attachFocusRing(Control& control, GtkWidget* focus);

// WCAG relative luminance and contrast ratio of 8-bit sRGB colours.
double relativeLuminance(int red, int green, int blue);
double contrastRatio(double luminanceA, double luminanceB);

}  // namespace widgets
