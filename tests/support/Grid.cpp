// A grid as the user reads it: cells by their column's caption, rows by a click.
#include "support/Grid.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>

namespace support {

int columnOf(const QAbstractItemModel* model, const QString& caption) {
    // Captions are compared exactly, case included, and of two columns with the same caption the
    // leftmost wins.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption) return c;
    return -1;
}

QString cellText(const QAbstractItemView* view, int row, const QString& caption) {
    const int column = columnOf(view->model(), caption);
    // A missing column reads the same as a blank cell here; columnOf() tells the two apart by its
    // -1.
    if (column < 0) return {};
    return view->model()->index(row, column).data().toString();
}

QStringList columnTexts(const QAbstractItemView* view, int column) {
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    // A model that fetches its rows in portions counts only those loaded so far.
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QStringList columnTexts(const QAbstractItemView* view, const QString& caption) {
    const int column = columnOf(view->model(), caption);
    // One entry naming the caption, since an empty list would look like a grid without rows.
    if (column < 0) return {QStringLiteral("no column ") + caption};
    return columnTexts(view, column);
}

QStringList captions(const QAbstractItemModel* model) {
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
    return texts;
}

void clickRow(QAbstractItemView* view, int row) {
    // visualRect() is in viewport coordinates, so the click goes to the viewport, not the view;
    // the row must be scrolled into sight.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 0)).center());
    // Delivers what the click posted before the caller looks at the result.
    QCoreApplication::processEvents();
}

} // namespace support
