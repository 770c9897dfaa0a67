// make_art: draws the program's pictures at build time.
//
//   make_art DIAGRAM.png LOGO.bmp ICON.ico [ICON_DIR SIZE...]
//
// The diagram is the board the pupil works on: a Z-shaped path of boxes
// that edit fields are laid over, ending in the answer box at the bottom.
// The logo is the tile of the Institut Pédagogique de Valbrune, written
// once as a BMP for the About box and once as the window icon. With
// ICON_DIR, the same tile on a transparent ground also becomes the desktop's
// icons: ICON_DIR/SIZE.png for each SIZE, and ICON_DIR/scalable.svg.

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "image_files.h"
#include "resources/art.h"

namespace {

using art::kLogoSize;

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Says why a picture could not be written; true when it was.
bool written(cairo_status_t status, const std::string& path) {
  if (status == CAIRO_STATUS_SUCCESS) return true;
  std::fprintf(stderr, "make_art: cannot write %s: %s\n", path.c_str(),
               cairo_status_to_string(status));
  return false;
}

// Writes the surface as a PNG file and lets the surface go.
bool writePng(cairo_surface_t* surface, const std::string& path) {
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return written(status, path);
}

// Shapes and text stay vectors; only the blurred shadow is a picture inside,
// drawn fine enough to stay smooth when the icon is shown large.
bool writeIconSvg(const std::string& path) {
  constexpr double kShadowPixelsPerUnit = 4;
  cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), kLogoSize, kLogoSize);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  art::paintLogo(cr, kShadowPixelsPerUnit);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return written(status, path);
}

art::RgbImage toRgb(cairo_surface_t* surface) {
  art::RgbImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3u);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = data + y * stride;
    for (int x = 0; x < image.width; ++x) {
      // RGB24 keeps each pixel as a native-endian 0x00RRGGBB word.
      std::uint32_t px;
      std::copy_n(row + x * 4, 4, reinterpret_cast<unsigned char*>(&px));
      image.rgb.push_back(static_cast<std::uint8_t>(px >> 16));
      image.rgb.push_back(static_cast<std::uint8_t>(px >> 8));
      image.rgb.push_back(static_cast<std::uint8_t>(px));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc < 6) {
    std::fprintf(stderr, "usage: %s DIAGRAM.png LOGO.bmp ICON.ico [ICON_DIR SIZE...]\n", argv[0]);
    return 2;
  }
  std::vector<int> iconSizes;
  for (int i = 5; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || size < 16 || size > 1024) {
      std::fprintf(stderr, "make_art: icon size %s is not a number of pixels from 16 to 1024\n",
                   argv[i]);
      return 2;
    }
    iconSizes.push_back(static_cast<int>(size));
  }

  if (!writePng(art::drawDiagram(), argv[1])) return 1;

  cairo_surface_t* logo = art::drawLogo();
  const cairo_status_t logoStatus = cairo_surface_status(logo);
  const art::RgbImage logoImage = toRgb(logo);
  cairo_surface_destroy(logo);
  if (logoStatus != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_art: drawing the logo failed: %s\n",
                 cairo_status_to_string(logoStatus));
    return 1;
  }
  if (!writeFile(argv[2], art::encodeBmp24(logoImage)) ||
      !writeFile(argv[3], art::encodeIco32(logoImage))) {
    return 1;
  }

  if (argc > 4) {
    const std::string iconDir = argv[4];
    for (int size : iconSizes) {
      if (!writePng(art::drawIcon(size), iconDir + "/" + std::to_string(size) + ".png")) return 1;
    }
    if (!writeIconSvg(iconDir + "/scalable.svg")) return 1;
  }
  return 0;
}
