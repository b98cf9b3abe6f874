// Lays a banded report out on pages: plain items with page, rectangle in mm and text.
#pragma once

#include "platform/report/Report.h"

#include <QDate>

namespace report {

enum class Band { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

struct Item {
    int page = 0; // from 0
    Band band = Band::Detail;
    int row = -1; // the detail's row; -1 in the other bands
    bool isLine = false;
    QImage image;   // an image item's picture (null for texts and lines)
    QRectF rect;    // mm from the page's top-left corner; a line's height is 0
    QString text;   // placeholders already filled
    QString column; // a field's column; empty for labels and lines
    Align align = Align::Left;
    bool bold = false;
    double pointSize = 0;
    bool wrap = false;
};

struct Layout {
    QString fontFamily;
    QSizeF pageSize; // mm
    int pageCount = 0;
    QVector<Item> items;

    QVector<Item> onPage(int page) const;
};

struct LayoutOptions {
    QDate date = QDate::currentDate(); // "%d", in the short format of the user's locale
};

// The page header opens every page (after the report header on the first), the page
// footer closes every page at the bottom margin, and a detail block that does not fit
// above the page footer starts a new page. A growing label takes at most the room of one
// page, so the page header and footer always keep their places.
Layout layOut(const Definition& report, const RowSource& rows, const LayoutOptions& options = {});

// Height in mm that a text needs in the report's font at the given width.
double textHeight(const QString& family, double pointSize, bool bold, double width,
                  const QString& text, bool wrap);

// Width in mm of the widest line of a text broken at the given width; more than the width
// when a single word does not fit.
double textWidth(const QString& family, double pointSize, bool bold, double width,
                 const QString& text);

} // namespace report
