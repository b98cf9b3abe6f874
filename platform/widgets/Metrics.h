// Sizes taken from a control's own font: a line edit that shows a text whole, a grid column.
#pragma once

#include <QString>

class QLineEdit;
class QTableView;

namespace widgets {

// The widest number a coordinate or measure field is made for.
inline const QString kWidestMeasure = QStringLiteral("-1234,56");

// Width of a line edit that shows the text without scrolling it, in the edit's font and style.
int fieldWidth(const QLineEdit* edit, const QString& text);

// Width of a grid column that shows the text whole.
int cellWidth(const QTableView* view, const QString& text);

} // namespace widgets
