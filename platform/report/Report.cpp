// Small constructors of report elements and the column lookup of a row source.
#include "platform/report/Report.h"

#include "platform/Cursor.h"

namespace report {

// These constructors set only what their kind needs and leave the rest at the defaults, so the
// text size falls back to the report's own. A field keeps its column name in text, which the
// layout resolves through columnIndex().
Element label(const QRectF& rect, const QString& text, Align align, bool bold) {
    Element e;
    e.kind = Element::Kind::Label;
    e.rect = rect;
    e.text = text;
    e.align = align;
    e.bold = bold;
    return e;
}

Element field(const QRectF& rect, const QString& column, Align align) {
    Element e;
    e.kind = Element::Kind::Field;
    e.rect = rect;
    e.text = column;
    e.align = align;
    return e;
}

Element line(double y) {
    Element e;
    e.kind = Element::Kind::Line;
    // The width stays 0 here because the layout puts in the report's width.
    e.rect = QRectF(0, y, 0, 0);
    return e;
}

Element picture(const QRectF& rect, const QImage& image) {
    Element e;
    e.kind = Element::Kind::Image;
    e.rect = rect;
    e.image = image;
    return e;
}

int RowSource::columnIndex(const QString& name) const {
    return db::indexOfColumn(columns, name);
}

} // namespace report
