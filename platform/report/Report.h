// A banded report as plain data: sections of labels, bound fields and lines, in millimetres.
#pragma once

#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace report {

enum class Align { Left, Center, Right };

// One element of a section. Positions are millimetres from the section's top-left corner,
// which lies on the page's left margin.
struct Element {
    enum class Kind {
        Label, // fixed text; "%i" becomes the title, "%d" the short date, "%p" the page number
        Field, // the value of one column of the current row
        Line,  // a horizontal line across the report's width at rect.top()
        Image  // a picture filling rect, kept as an image of its own beside the texts
    };
    Kind kind = Kind::Label;
    QRectF rect;
    QString text; // label text, or the column name of a field
    Align align = Align::Left;
    bool bold = false;
    double pointSize = 0; // 0: the report's own size
    bool wrap = false;    // breaks into lines within its width
    bool grows = false;   // gets taller when its lines need it, pushing down what lies below
    QImage image;         // an image's picture; its pixels are spread over rect
};

Element label(const QRectF& rect, const QString& text, Align align = Align::Left,
              bool bold = false);
Element field(const QRectF& rect, const QString& column, Align align = Align::Center);
Element line(double y);
Element picture(const QRectF& rect, const QImage& image);

struct Section {
    double height = 0; // mm, before any element grows
    QVector<Element> elements;
};

struct Definition {
    QString name;
    QString title;                             // fills "%i"
    QSizeF pageSize{210, 297};                 // mm
    QMarginsF margins{25.4, 25.4, 25.4, 25.4}; // mm
    double width = 0;                          // mm; lines run across it
    QString fontFamily;
    double pointSize = 9;
    Section reportHeader; // once, at the start
    Section pageHeader;   // at the top of every page
    Section detail;       // once per row, never split across pages
    Section pageFooter;   // at the bottom of every page
    Section reportFooter; // once, after the last row
};

// The rows a report runs over, in printing order. Values are shown as they stand:
// numbers as locale text, empty values as nothing, anything else as its text.
struct RowSource {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    int columnIndex(const QString& name) const; // any letter case; -1 when unknown
};

} // namespace report
