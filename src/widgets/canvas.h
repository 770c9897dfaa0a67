#pragma once
// A drawing surface with one pen, one brush and one font, whose settings persist
// from one call to the next. It draws into an image of its own, so the picture
// survives repaints and can be read back pixel by pixel. When the form is scaled,
// each drawing is done a second time, into the image the screen shows at the
// control's scaled size: lines and text drawn at that size, not the small image
// stretched.
#include <functional>
#include <string>

#include "widgets/types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace widgets {

struct Pen {
  Color color{clBlack};
  int width{1};
};

struct Brush {
  enum class Style { Solid, Clear };
  Color color{clWhite};
  Style style{Style::Solid};
};

class Canvas {
 public:
  // With a shown size, the screen's image is drawn at that size (the control's
  // scaled size), texts at the form's scale.
  Canvas(int width, int height, Color background, int shownWidth = 0, int shownHeight = 0);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  Pen pen;
  Brush brush;
  Font font;

  // The rectangle between two corners given in either order: columns from the
  // smaller x to the larger (excluded), rows likewise. Filled with a solid brush,
  // then outlined with the pen. No width or no height draws nothing.
  void rectangle(int x1, int y1, int x2, int y2);
  // Width and height of a text in the current font.
  int textWidth(const std::string& text) const;
  int textHeight(const std::string& text) const;
  // Text with its top left corner at (x, y), over the brush colour unless clear.
  void textOut(int x, int y, const std::string& text);

  // In the canvas's own pixels, whatever the scale.
  Color pixel(int x, int y) const;
  cairo_surface_t* surface() const { return surface_; }
  // What the screen shows: the scaled image, or the canvas itself at scale 1.
  cairo_surface_t* shownSurface() const { return shown_ ? shown_ : surface_; }

  // Called after each drawing, so the owner can repaint its peer.
  std::function<void()> onChanged;

 private:
  struct Scale {
    double x{1.0}, y{1.0}, font{1.0};
  };
  void drawRectangle(cairo_surface_t* target, Scale scale, int x1, int y1, int x2, int y2);
  void drawText(cairo_surface_t* target, Scale scale, int x, int y, const std::string& text);

  int width_, height_;
  cairo_surface_t* surface_;
  Scale shownScale_{};
  cairo_surface_t* shown_{nullptr};
};

}  // namespace widgets
