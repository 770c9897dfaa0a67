#include "resources/resources.h"

// Defined in the sources that embed.cmake generates from make_art's output.
namespace resources::data {
extern const unsigned char diagram_png[];
extern const std::size_t diagram_png_size;
extern const unsigned char logo_bmp[];
extern const std::size_t logo_bmp_size;
extern const unsigned char icon_ico[];
extern const std::size_t icon_ico_size;
}  // namespace resources::data

namespace resources {

Blob diagramPng() { return {data::diagram_png, data::diagram_png_size}; }
Blob logoBmp() { return {data::logo_bmp, data::logo_bmp_size}; }
Blob iconIco() { return {data::icon_ico, data::icon_ico_size}; }

}  // namespace resources
