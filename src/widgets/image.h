#pragma once
// A picture shown at its natural size, with an optional hint. When the form is
// scaled, a picture that can be drawn at any size is drawn at the scaled size.
#include <cstddef>
#include <string>

#include "widgets/control.h"

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _GdkDrawable GdkPixmap;

namespace widgets {

class Image : public Control {
 public:
  Image(std::string name, Control* parent) : Control(std::move(name), parent) {}
  ~Image() override;

  // A PNG, BMP or ICO held in memory, which must outlive the image (the embedded
  // pictures do). It is decoded when first needed, by the peer or by picture(),
  // which raise EInOutError if it cannot be.
  void loadPicture(const unsigned char* data, std::size_t size);
  GdkPixbuf* picture() const;

  // The same picture painted at any scale, for a scaled form.
  void setDrawing(PictureDrawing drawing) { drawing_ = drawing; }
  // The picture as the screen shows it: at the form's scale (owned by the caller).
  GdkPixbuf* shownPicture() const;
  // Paints the picture at the form's scale on the X server now, for a widget made
  // later (a picture under a panel); nothing at scale 1 or without a display.
  void prepare();
  // Its size at the form's scale.
  int shownWidth() const;
  int shownHeight() const;

  const std::string& hint() const { return hint_; }
  void setHint(const std::string& hint) { hint_ = hint; }
  bool showHint() const { return showHint_; }
  void setShowHint(bool show) { showHint_ = show; }

 protected:
  GtkWidget* makePeer() override;

 private:
  bool paintedAtScale() const;
  void showOn(GtkWidget* peer);

  const unsigned char* data_{nullptr};
  std::size_t size_{0};
  mutable GdkPixbuf* picture_{nullptr};
  PictureDrawing drawing_{};
  GdkPixmap* prepared_{nullptr};
  std::string hint_;
  bool showHint_{false};
};

}  // namespace widgets
