// Sizes taken from a control's own font: a line edit that shows a text whole, a grid column.
#include "platform/widgets/Metrics.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

namespace widgets {

int fieldWidth(const QLineEdit* edit, const QString& text) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.state |= QStyle::State_Sunken;
    const QFontMetrics metrics(edit->font());
    // The text, the edit's inner margin of 2 px on either side, and the text cursor.
    const QSize contents(metrics.horizontalAdvance(text) + 2 * 2 + 1, metrics.height());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

int cellWidth(const QTableView* view, const QString& text) {
    // A cell's text keeps the focus frame's margin and one pixel on either side; the grid
    // line takes one more.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return QFontMetrics(view->font()).horizontalAdvance(text) + 2 * margin + 1;
}

} // namespace widgets
