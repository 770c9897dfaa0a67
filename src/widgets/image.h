#pragma once
// A picture shown at its natural size, with an optional hint.
#include <cstddef>
#include <string>

#include "widgets/control.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace widgets {

class Image : public Control {
 public:
  Image(std::string name, Control* parent) : Control(std::move(name), parent) {}
  ~Image() override;

  // Decodes a PNG, BMP or ICO held in memory; raises EInOutError if it cannot.
  void loadPicture(const unsigned char* data, std::size_t size);
  GdkPixbuf* picture() const { return picture_; }

  const std::string& hint() const { return hint_; }
  void setHint(const std::string& hint) { hint_ = hint; }
  bool showHint() const { return showHint_; }
  void setShowHint(bool show) { showHint_ = show; }

 protected:
  GtkWidget* makePeer() override;

 private:
  GdkPixbuf* picture_{nullptr};
  std::string hint_;
  bool showHint_{false};
};

}  // namespace widgets
