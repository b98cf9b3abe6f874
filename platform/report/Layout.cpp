// Page flow of a banded report: sections placed top to bottom, growing labels, page breaks.
#include "platform/report/Layout.h"

#include "platform/Cursor.h"
#include "platform/NumberText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>

namespace report {

namespace {

// Texts are measured at a fixed resolution, so the layout does not depend on the screen;
// the painter draws with the same font sizes on any device.
const QPaintDevice& measuringDevice() {
    // Built once, on the first call; the single pixel only carries the resolution. 1200 dots per
    // 0.0254 m come to 47244 dots per metre.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(1200 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// Slack in mm for sums of floating-point heights, so that a block filling the page exactly is not
// pushed off it by rounding.
constexpr double kEpsilon = 1e-6;

// Fills the placeholders in one pass, so a title that itself holds "%p" stays as it is.
QString fill(const QString& text, const QString& title, const QString& date, int page) {
    if (!text.contains(QLatin1Char('%'))) return text;
    QString out;
    out.reserve(text.size() + title.size());
    for (int i = 0; i < text.size(); ++i) {
        // A percent sign with no known letter after it is copied as it is, and the next character
        // is looked at afresh: on page 3 "%%p" gives "%3", and the last sign of "100%" stays.
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar c = text[i + 1];
            if (c == QLatin1Char('i')) {
                out += title;
                ++i;
                continue;
            }
            if (c == QLatin1Char('d')) {
                out += date;
                ++i;
                continue;
            }
            if (c == QLatin1Char('p')) {
                out += QString::number(page);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The pair has to be replaced first; otherwise its "\r" would become a second line break.
QString normalisedBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// One section with its texts filled and its growing labels measured, positioned at 0.
struct Block {
    QVector<Item> items;
    double height = 0;
};

struct Context {
    const Definition& report;
    QString date;
    // Runs parallel to the elements of the detail section, with -1 for those that are no fields or
    // whose column is unknown.
    QVector<int> fieldColumns; // detail elements' columns in the row source
};

// Works in two passes: the first makes one item per element and measures the growing labels, the
// second moves down what lies below them. The second finds an item by its element's index, so each
// branch of the first has to push exactly one item.
Block build(const Context& ctx, const Section& section, Band band, int page, int row,
            const QVector<QVariant>* values, double maxHeight) {
    const Definition& r = ctx.report;
    Block block;
    block.items.reserve(section.elements.size());
    struct Growth {
        double oldBottom;
        double extra;
    };
    QVector<Growth> growths;
    // The growth a label may take: a section of 20 mm with at most 200 mm available leaves 180. A
    // section already taller than maxHeight gets 0 and keeps its own height.
    const double room = std::max(0.0, maxHeight - section.height);
    for (int i = 0; i < section.elements.size(); ++i) {
        const Element& e = section.elements[i];
        Item item;
        item.page = page;
        item.band = band;
        item.row = row;
        item.align = e.align;
        item.bold = e.bold;
        item.pointSize = e.pointSize > 0 ? e.pointSize : r.pointSize;
        item.wrap = e.wrap || e.grows;
        if (e.kind == Element::Kind::Line) {
            item.isLine = true;
            // A line takes only its top from the element; it starts at the left margin and spans
            // the report's width.
            item.rect = QRectF(0, e.rect.top(), r.width, 0);
            block.items.push_back(item);
            continue;
        }
        if (e.kind == Element::Kind::Image) {
            item.image = e.image;
            item.rect = e.rect;
            block.items.push_back(item);
            continue;
        }
        if (e.kind == Element::Kind::Field) {
            item.column = e.text;
            // The looked-up columns belong to the detail section, so an index from another band
            // would hit the wrong entry; fields there stay empty.
            const int column = band == Band::Detail ? ctx.fieldColumns.value(i, -1) : -1;
            if (values && column >= 0 && column < values->size())
                item.text = db::shownText(values->at(column));
        } else {
            item.text = normalisedBreaks(fill(e.text, r.title, ctx.date, page + 1));
        }
        item.rect = e.rect;
        if (e.grows) {
            const double need = textHeight(r.fontFamily, item.pointSize, item.bold, e.rect.width(),
                                           item.text, true);
            const double extra = std::min(std::max(0.0, need - e.rect.height()), room);
            if (extra > kEpsilon) {
                growths.push_back({e.rect.bottom(), extra});
                item.rect.setHeight(e.rect.height() + extra);
            }
        }
        block.items.push_back(item);
    }
    double most = 0;
    // The largest growth counts, not the sum: labels side by side growing by 4 and 10 mm make a
    // section of 20 mm 30 mm high. As each growth is held to the room, the sum stays within
    // maxHeight.
    for (const Growth& g : growths)
        most = std::max(most, g.extra);
    block.height = section.height + most;
    if (!growths.isEmpty()) {
        // What lies below a grown label moves down with it.
        for (int i = 0; i < section.elements.size(); ++i) {
            if (section.elements[i].grows) continue;
            double shift = 0;
            // Compared in the positions before growth. An element starting exactly at a label's
            // old bottom counts as below it; one below several labels moves by the largest of
            // their growths.
            for (const Growth& g : growths)
                if (section.elements[i].rect.top() >= g.oldBottom - kEpsilon)
                    shift = std::max(shift, g.extra);
            block.items[i].rect.translate(0, shift);
        }
    }
    return block;
}

// Turns section positions into page positions and moves the items out, so the block is used up
// afterwards.
void place(Layout& out, Block&& block, double left, double top) {
    for (Item& item : block.items) {
        item.rect.translate(left, top);
        out.items.push_back(std::move(item));
    }
}

} // namespace

QVector<Item> Layout::onPage(int page) const {
    QVector<Item> out;
    for (const Item& item : items)
        if (item.page == page) out.push_back(item);
    return out;
}

namespace {

QRectF textBounds(const QString& family, double pointSize, bool bold, double width,
                  const QString& text, bool wrap) {
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    const QPaintDevice& device = measuringDevice();
    const QFontMetricsF metrics(font, &device);
    // Font metrics count in dots of the measuring device, the layout in mm; at 1200 dpi one mm is
    // about 47.2 dots.
    const double dotsPerMm = device.logicalDpiY() / 25.4;
    // An empty text still takes the height of one line, but no width.
    if (text.isEmpty()) return QRectF(0, 0, 0, metrics.height() / dotsPerMm);
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    // The height of 1e9 dots is in effect unlimited, so only the width breaks the lines.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width * dotsPerMm, 1e9), flags, text);
    return QRectF(0, 0, bounds.width() / dotsPerMm, bounds.height() / dotsPerMm);
}

} // namespace

double textHeight(const QString& family, double pointSize, bool bold, double width,
                  const QString& text, bool wrap) {
    return textBounds(family, pointSize, bold, width, text, wrap).height();
}

double textWidth(const QString& family, double pointSize, bool bold, double width,
                 const QString& text) {
    return textBounds(family, pointSize, bold, width, text, true).width();
}

Layout layOut(const Definition& report, const RowSource& rows, const LayoutOptions& options) {
    Layout out;
    out.fontFamily = report.fontFamily;
    out.pageSize = report.pageSize;

    // The date is formatted once, so every page shows the same text.
    Context ctx{report, num::userLocale().toString(options.date, QLocale::ShortFormat), {}};
    for (const Element& e : report.detail.elements)
        ctx.fieldColumns.push_back(e.kind == Element::Kind::Field ? rows.columnIndex(e.text) : -1);

    const double left = report.margins.left();
    const double top = report.margins.top();
    const double bottom = report.pageSize.height() - report.margins.bottom();
    const double footerHeight = report.pageFooter.height;
    const double limit = bottom - footerHeight; // the body ends where the page footer begins

    int page = 0;
    double y = top;
    double bodyTop = top;      // where the first detail of the current page would go
    double freshBodyTop = top; // the same on a page without the report header

    // Sets y and both body tops for the page. With a top margin of 25, a report header of 30 and a
    // page header of 10 mm, bodyTop is 65 on the first page and freshBodyTop 35; on later pages
    // both are 35.
    auto startPage = [&](bool first) {
        y = top;
        if (first) {
            // Keeps the page header's height free, so a growing report header cannot push it off
            // the page.
            Block header = build(ctx, report.reportHeader, Band::ReportHeader, page, -1, nullptr,
                                 limit - y - report.pageHeader.height);
            const double h = header.height;
            place(out, std::move(header), left, y);
            y += h;
        }
        Block header =
            build(ctx, report.pageHeader, Band::PageHeader, page, -1, nullptr, limit - y);
        const double h = header.height;
        place(out, std::move(header), left, y);
        y += h;
        bodyTop = y;
        freshBodyTop = top + h;
    };
    // The room given equals the section's own height, so labels in the page footer cannot grow.
    auto finishPage = [&] {
        Block footer =
            build(ctx, report.pageFooter, Band::PageFooter, page, -1, nullptr, footerHeight);
        place(out, std::move(footer), left, limit);
    };
    // A block goes on the next page when it does not fit, unless this page has nothing in
    // its body yet and the next page would have no more room for it either.
    auto makeRoom = [&](double height) {
        if (y + height <= limit + kEpsilon) return;
        // With the limit at 260 and body tops of 65 and 35, a first detail of 210 mm moves on, as
        // the next page offers 225. One of 240 mm fits neither and stays, which spares a page
        // without a body.
        if (y <= bodyTop + kEpsilon && height > limit - freshBodyTop + kEpsilon) return;
        finishPage();
        ++page;
        startPage(false);
    };

    // A detail or the report footer: built for the page it lands on, so "%p" is right.
    auto flow = [&](const Section& section, Band band, int row, const QVector<QVariant>* values) {
        // A section without elements but with a height still passes, as blank space.
        if (section.elements.isEmpty() && section.height <= 0) return;
        Block block = build(ctx, section, band, page, row, values, limit - bodyTop);
        const int before = page;
        makeRoom(block.height);
        // The new page changes the page number and, after the first page, also the room for
        // growth, so the block is measured again before it is placed.
        if (page != before) block = build(ctx, section, band, page, row, values, limit - bodyTop);
        const double h = block.height;
        place(out, std::move(block), left, y);
        y += h;
    };

    // Runs even without rows, so an empty report still has one page with its headers and footer.
    startPage(true);
    out.items.reserve(out.items.size() + rows.rows.size() * report.detail.elements.size() + 64);
    for (int r = 0; r < rows.rows.size(); ++r)
        flow(report.detail, Band::Detail, r, &rows.rows[r]);
    flow(report.reportFooter, Band::ReportFooter, -1, nullptr);
    // makeRoom() closes a page only when it opens the next, so the last one is closed here.
    finishPage();
    out.pageCount = page + 1;
    return out;
}

} // namespace report
