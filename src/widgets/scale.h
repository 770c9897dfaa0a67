#pragma once
// The factor the whole form is drawn at. The model keeps the layout's own pixels;
// only the peers see scaled ones, so a control never knows it is scaled. At 1
// nothing is touched and the window is the layout's to the pixel.

namespace widgets {

struct Rect {
  int x{0}, y{0}, width{0}, height{0};
  bool operator==(const Rect&) const = default;
};

double formScale();
void setFormScale(double scale);
bool formScaled();

// A coordinate of the layout on screen. Sizes go through both edges, so that
// controls which touch in the layout still touch when scaled.
int scaledCoordinate(int value);
int scaledLength(int start, int length);
// A line's width (a bevel, a frame): never thinner than one pixel.
int scaledLineWidth(int width);

// How the window goes on a monitor: its rectangle, the factor of the form, and
// where the form lies inside the window.
struct Placement {
  double scale{1.0};
  Rect window{};
  int formX{0}, formY{0};
  bool centredByToolkit{true};  // the layout's own placement: centred on the screen
};

// The form of the given size on a monitor's work area: unchanged where it fits,
// shrunk to fit and placed inside it where it does not.
Placement placeInWorkArea(int formWidth, int formHeight, const Rect& workArea);
// The whole monitor, the form grown or shrunk to the largest factor that fits,
// centred on it.
Placement placeFullScreen(int formWidth, int formHeight, const Rect& monitor);

// The monitor the window opens on (the pointer's, as the toolkit centres the window
// there), and its work area: the monitor less what the desktop's panels keep
// (_NET_WORKAREA), the whole monitor where the desktop says nothing.
Rect currentMonitor();
Rect currentWorkArea();

// The toolkit's own default font (menus, lists without a font, message boxes) and
// the message boxes' icons, at a scale.
void scaleToolkitDefaults(double scale);

}  // namespace widgets
