// Draws the items of a laid-out report page by page on a paged device.
#include "platform/report/Painter.h"
#include "platform/ProgramTitle.h"
#include "platform/SafeFile.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <numeric>

namespace report {

namespace {

int alignmentFlags(Align align) {
    switch (align) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

void preparePages(QPagedPaintDevice& device, const Layout& layout) {
    device.setPageSize(QPageSize(layout.pageSize, QPageSize::Millimeter));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool paint(const Layout& layout, QPagedPaintDevice& device) {
    preparePages(device, layout);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const int dpi = device.logicalDpiX();
    const double perMm = dpi / 25.4;
    // A device that keeps margins of its own draws from the corner of its printable area.
    painter.translate(-device.pageLayout().paintRectPixels(dpi).topLeft());

    QPen linePen(Qt::black, 0.25 * perMm);
    linePen.setCapStyle(Qt::FlatCap);
    const QPen textPen(Qt::black);

    // Items come page by page from the layout; a stable order keeps any other order safe.
    QVector<int> order(layout.items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return layout.items[a].page < layout.items[b].page; });

    QFont font(layout.fontFamily);
    int page = 0;
    for (int index : order) {
        const Item& item = layout.items[index];
        while (page < item.page && page + 1 < layout.pageCount) {
            device.newPage();
            ++page;
        }
        const QRectF rect(item.rect.left() * perMm, item.rect.top() * perMm,
                          item.rect.width() * perMm, item.rect.height() * perMm);
        if (item.isLine) {
            painter.setPen(linePen);
            painter.drawLine(rect.topLeft(), rect.topRight());
            continue;
        }
        if (!item.image.isNull()) {
            // Kept lossless: the thin lines of a drawing would blur in a compressed picture.
            painter.save();
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.drawImage(rect, item.image);
            painter.restore();
            continue;
        }
        if (item.text.isEmpty()) continue;
        if (font.pointSizeF() != item.pointSize || font.bold() != item.bold) {
            font.setPointSizeF(item.pointSize);
            font.setBold(item.bold);
            painter.setFont(font);
        } else if (painter.font() != font) {
            painter.setFont(font);
        }
        painter.setPen(textPen);
        // A text is never cut at the sides of its box: a value that lost its minus sign or a
        // digit would make a wrong tube. The layout gives every text room; should one still
        // be wider, it runs over rather than loses characters.
        const int flags = alignmentFlags(item.align) | Qt::AlignTop | Qt::TextDontClip |
                          (item.wrap ? Qt::TextWordWrap : 0);
        if (item.wrap) {
            // A grown label was cut to the room of its page; keep its lines inside it, top to
            // bottom only.
            painter.save();
            painter.setClipRect(QRectF(-1e6, rect.top(), 2e6, rect.height()));
            painter.drawText(rect, flags, item.text);
            painter.restore();
        } else {
            painter.drawText(rect, flags, item.text);
        }
    }
    while (page + 1 < layout.pageCount) { // pages with nothing on them still count
        device.newPage();
        ++page;
    }
    return painter.end();
}

bool writePdf(const Layout& layout, const QString& path, const QString& title, QString& why) {
    // The writer paints into a file beside the old one, which is replaced only once the
    // whole document has reached the disk.
    return files::writeWhole(
        path,
        [&](QIODevice& device) {
            QPdfWriter writer(&device);
            writer.setResolution(1200);
            writer.setTitle(title);
            writer.setCreator(kProgramTitle);
            return paint(layout, writer);
        },
        why);
}

} // namespace report
