#pragma once
// A drawing surface with one pen, one brush and one font, whose settings persist
// from one call to the next. It draws into an image of its own, so the picture
// survives repaints and can be read back pixel by pixel. When the form is scaled,
// each drawing is done a second time, into the image the screen shows at the
// control's scaled size: lines and text drawn at that size, not the small image
// stretched. With a display, that image is a pixmap of the X server, brought up to
// date once a batch of drawings is done, in the parts whose pixels changed.
#include <functional>
#include <string>
#include <vector>

#include "widgets/types.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _GdkDrawable GdkPixmap;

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

// Paints the part (x, y, width, height) of a pixmap of the X server here, a band of
// rows at most a few mebibytes, and sends it: paint gets an image whose device
// offset sets it at that place of the pixmap.
void paintIntoPixmap(GdkPixmap* pixmap, int x, int y, int width, int height,
                     const std::function<void(cairo_surface_t* band)>& paint);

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
  // What the screen shows, held by this process: the scaled image, or the canvas
  // itself at scale 1. Null when the X server holds it.
  cairo_surface_t* shownSurface() const { return pixmap_ ? nullptr : shown_ ? shown_ : surface_; }
  // What the screen shows, held by the X server (a scaled canvas with a display),
  // brought up to date first; null otherwise.
  GdkPixmap* shownPixmap();
  int shownWidth() const { return shownWidth_; }
  int shownHeight() const { return shownHeight_; }

  // Called with the part of the shown picture that changed (in its pixels), so the
  // owner can repaint it on its peer.
  std::function<void(int x, int y, int width, int height)> onChanged;

  // Brings the server's picture up to date now rather than before the next repaint.
  void settle();

 private:
  struct Scale {
    double x{1.0}, y{1.0}, font{1.0};
  };
  // One drawing with the pen, brush and font it was made with.
  struct Drawing {
    bool text{false};
    Pen pen;
    Brush brush;
    Font font;
    int x1{0}, y1{0}, x2{0}, y2{0};
    std::string caption;
  };
  void draw(const Drawing& drawing);
  static void drawRectangle(cairo_surface_t* target, Scale scale, const Drawing& d);
  static void drawText(cairo_surface_t* target, Scale scale, const Drawing& d);
  void scheduleSettle();
  void redrawShown(int x, int y, int width, int height);

  int width_, height_;
  cairo_surface_t* surface_;
  Scale shownScale_{};
  int shownWidth_, shownHeight_;
  cairo_surface_t* shown_{nullptr};
  // On the X server: the picture, the canvas as it was when the picture was last
  // brought up to date, and the drawings made since.
  GdkPixmap* pixmap_{nullptr};
  cairo_surface_t* settled_{nullptr};
  std::vector<Drawing> pending_;
  unsigned settleSource_{0};
};

}  // namespace widgets
