// The bending table as CSV text: header, separators, number texts and quoting.
#include "bend/TableCsv.h"

#include "bend/GridColumns.h"
#include "platform/NumberText.h"

#include <QStringList>
#include <array>

namespace bend {

namespace {

struct ExportColumn {
    const char* column; // titled by its grid caption, so that the table reads back as points
    Num TableRow::*value;
};

namespace col = schema::col;

// The bending grid's columns first, then the coordinates, incremental before absolute.
constexpr std::array<ExportColumn, 12> kColumns{{
    {col::Nr, &TableRow::nr},
    {col::m, &TableRow::m},
    {col::mzb, &TableRow::mzb},
    {col::bw, &TableRow::bw},
    {col::vw, &TableRow::vw},
    {col::vwa, &TableRow::vwa},
    {col::X, &TableRow::x},
    {col::Y, &TableRow::y},
    {col::Z, &TableRow::z},
    {col::XA, &TableRow::xa},
    {col::YA, &TableRow::ya},
    {col::ZA, &TableRow::za},
}};

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QString csvField(const QString& text, QChar separator) {
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote) return text;
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray tableCsv(const std::vector<TableRow>& rows, const QLocale& locale,
                    const std::vector<SpringbackPoint>& springback) {
    // A comma between fields would split every decimal comma.
    const QChar separator = num::decimalPoint(locale) == ',' ? QLatin1Char(';') : QLatin1Char(',');

    QString text;
    QStringList fields;
    for (const ExportColumn& c : kColumns)
        fields << csvField(gridCaption(c.column), separator);
    if (!springback.empty()) fields << QString::fromUtf8(kMachineAngleCaption);
    text += fields.join(separator) + kLineEnd;

    for (const TableRow& row : rows) {
        fields.clear();
        for (const ExportColumn& c : kColumns) {
            const Num& v = row.*c.value;
            fields << (v ? csvField(num::toText(*v, locale), separator) : QString());
        }
        if (!springback.empty())
            fields << (row.bw
                           ? csvField(num::toText(shownMachineAngle(springback, *row.bw), locale),
                                      separator)
                           : QString());
        text += fields.join(separator) + kLineEnd;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace bend
