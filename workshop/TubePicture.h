// The worksheet's picture of the finished tube: an isometric line drawing with its bends numbered.
#pragma once

#include "simulation/ContactCheck.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace workshop {

// The tube's lines and the marks drawn over them.
inline constexpr QRgb kTubeInk = 0xff000000;  // black
inline constexpr QRgb kMarkInk = 0xffc00000;  // dark red: bend numbers and the start
inline constexpr double kPictureDpi = 300;    // print resolution of the picture
inline constexpr double kPictureMarginMm = 6; // free edge round the tube, for the marks

// The isometric view of a model point: the model turned as the 3D view's "&Isometrie" turns it
// (each axis alike), seen without perspective. Picture coordinates as the view's, y growing
// downwards, one model unit to one pixel; so paper and screen show the tube the same way round.
QPointF isometric(const engine::Vertex& p);

// A mark on the tube's picture: its ring's centre and the box of its text, in picture pixels.
struct PictureMark {
    QPointF at;
    QRectF box;
    QString text;
};

// The built tube drawn isometrically into a picture of `sizeMm` at kPictureDpi, fitted whole
// into it (centred, as large as the free edge allows); each bend numbered by its Nr where its
// arc lies, the start of the tube marked "Start". A null image when the tube has no points.
// Each text goes where it covers no text drawn before it: beside its ring, on the first side
// that is free, one text's height further out only when none is, and where it always stands
// when that is taken too. `marks`, when given, gets every mark in the order drawn.
QImage tubePicture(const simulation::BuiltTube& tube, const QSizeF& sizeMm,
                   std::vector<PictureMark>* marks = nullptr);

} // namespace workshop
