// A grid as the user reads it: cells by their column's caption, rows by a click.
#pragma once

#include <QStringList>

class QAbstractItemModel;
class QAbstractItemView;

namespace support {

// The column whose header shows the caption; -1 when none does.
int columnOf(const QAbstractItemModel* model, const QString& caption);

// The text of a cell; empty when the column or row is not there.
QString cellText(const QAbstractItemView* view, int row, const QString& caption);

// The texts of a column, top to bottom.
QStringList columnTexts(const QAbstractItemView* view, int column);
QStringList columnTexts(const QAbstractItemView* view, const QString& caption);

// The captions of all columns, left to right.
QStringList captions(const QAbstractItemModel* model);

// A click on the first cell of a row.
void clickRow(QAbstractItemView* view, int row);

} // namespace support
