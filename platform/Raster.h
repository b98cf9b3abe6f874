// One-pixel drawing into a QImage back buffer (Format_RGB32), clipped in floating point.
#pragma once

#include <QImage>

namespace raster {

// Fills the rectangle of pixels x0..x1-1, y0..y1-1 (clipped to the image).
void fillRect(QImage& image, int x0, int y0, int x1, int y1, QRgb color);
// One-pixel outline of that rectangle.
void outlineRect(QImage& image, int x0, int y0, int x1, int y1, QRgb color);
// A one-pixel line between two pixel centres. Coordinates may be huge, infinite or NaN:
// the line is clipped to the image before any conversion to integers; NaN draws nothing.
void drawLine(QImage& image, double x0, double y0, double x1, double y1, QRgb color);

} // namespace raster
