#pragma once
#include <cstddef>

// Pictures drawn by make_art at build time and linked into the program as
// plain byte arrays, so the program needs no data files next to it.
namespace resources {
struct Blob { const unsigned char* data; std::size_t size; };
Blob diagramPng();   // the exercise diagram, 580 x 500 PNG
Blob logoBmp();      // the institution logo, 126 x 126, 24-bit BMP
Blob iconIco();      // the same logo as a .ico: one 126 x 126 image, 32 bits per pixel
}
