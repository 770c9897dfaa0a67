#pragma once
// The program's pictures, drawn by one code at any scale: at build time for the
// embedded pictures and the desktop's icons, at run time for a scaled window.
#include <cairo.h>

namespace art {

constexpr int kDiagramWidth = 580;
constexpr int kDiagramHeight = 500;
constexpr int kLogoSize = 126;

// The exercise diagram, its sides the picture's times `scale`, rounded.
cairo_surface_t* drawDiagram(double scale = 1.0);
// The logo's tile over white, likewise.
cairo_surface_t* drawLogo(double scale = 1.0);
// The same pictures painted into cr, whose device space is the picture's pixels at
// `scale` (a surface that size, or any part of it moved there by a device offset).
void paintDiagramAt(cairo_t* cr, double scale);
void paintLogoAt(cairo_t* cr, double scale);
// The tile in the logo's own units over whatever ground cr already holds;
// shadowScale is how many device pixels make one unit.
void paintLogo(cairo_t* cr, double shadowScale);
// The desktop's icon: the tile and its shadow on a transparent ground.
cairo_surface_t* drawIcon(int size);

}  // namespace art
