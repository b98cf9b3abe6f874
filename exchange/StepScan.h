// A quick look through a STEP file's text, before the model is read: does it name any surface
// a tube's wall can be made of? Plain text work, without the CAD library.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace exchange {

enum class SurfaceScan {
    MayHoldTube,   // names a surface a tube can be made of, or the text is not plain enough to say
    NoTubeSurface, // a whole, well-formed file whose entities include no such surface
};

// Goes once through the text of a STEP file (ISO 10303-21): the entity name of every instance,
// the parts of complex instances "(A() B())" too, strings and comments skipped. Only a text that
// begins with the format's first line, holds at least one instance and ends with its last line,
// every string and comment closed, can be found to hold no tube surface; anything else is left
// to the full read. A surface of any kind but a plane counts as a possible tube surface, so that
// a refusal here says nothing the full read would say otherwise.
SurfaceScan scanStepText(QByteArrayView text);

// The same for the file at `path`; a file that cannot be mapped or read counts as MayHoldTube.
SurfaceScan scanStepFile(const QString& path);

// Why a model without any tube surface is refused, as the full read says it too.
QString noTubeSurfaces();

// The reason to refuse the file at `path` before reading its model, or nothing.
QString refusedByScan(const QString& path);

} // namespace exchange
