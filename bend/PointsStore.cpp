// Appends whole point rows to a working table, all of them or none.
#include "bend/PointsStore.h"

#include "bend/Schema.h"
#include "platform/Cursor.h"

#include <QSqlQuery>
#include <QVariantList>
#include <array>

namespace bend {

namespace {

namespace col = schema::col;

// Ties a column name to the function that reads its value from a point; the lambdas capture
// nothing, so they convert to plain function pointers.
struct Written {
    const char* column;
    double (*value)(const EnteredPoint&);
};

// This order sets the order of names, marks and bound values alike. Keep the count equal to the
// entries: a larger one compiles but leaves null pointers at the end.
constexpr std::array<Written, 9> kWritten{{
    {col::Nr, [](const EnteredPoint& p) { return p.nr; }},
    {col::X, [](const EnteredPoint& p) { return p.inc[0]; }},
    {col::Y, [](const EnteredPoint& p) { return p.inc[1]; }},
    {col::Z, [](const EnteredPoint& p) { return p.inc[2]; }},
    {col::XA, [](const EnteredPoint& p) { return p.abs[0]; }},
    {col::YA, [](const EnteredPoint& p) { return p.abs[1]; }},
    {col::ZA, [](const EnteredPoint& p) { return p.abs[2]; }},
    {col::XX, [](const EnteredPoint& p) { return p.sketch.xx; }},
    {col::XY, [](const EnteredPoint& p) { return p.sketch.xy; }},
}};

} // namespace

bool appendPoints(db::Database& database, const QString& table, const QStringList& columns,
                  const std::vector<EnteredPoint>& rows, db::Error& error) {
    // A table name cannot be bound to a placeholder and goes into the SQL text itself, so it is
    // checked first.
    if (!db::isSafeTableName(table)) {
        error = {-1, QStringLiteral("Ungültiger Tabellenname.")};
        return false;
    }
    QStringList names;
    QStringList marks;
    std::vector<const Written*> written;
    for (const Written& w : kWritten) {
        const int c = db::indexOfColumn(columns, QLatin1String(w.column));
        // A column the table lacks is left out of all three lists, which keeps them in step: with
        // only Nr, X, Y and Z present, four names, four marks and four values remain.
        if (c < 0) continue;
        names << db::quotedIdentifier(columns[c]);
        marks << QStringLiteral("?");
        written.push_back(&w);
    }
    if (written.empty()) {
        error = {-1, QStringLiteral("Die Tabelle hat keine Spalten für Punkte.")};
        return false;
    }
    const QString sql = QStringLiteral("INSERT INTO ") + db::bracketed(table) +
                        QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") +
                        marks.join(u',') + u')';

    bool ok = false;
    {
        db::Transaction transaction(&database);
        ok = transaction.isActive();
        QSqlQuery query(database.handle());
        QVariantList values;
        bool prepared = false; // one statement for every row
        for (const EnteredPoint& row : rows) {
            if (!ok) break;
            values.clear();
            for (const Written* w : written)
                values << w->value(row);
            // The first row passes the SQL text, later rows only new values for the same query.
            ok = prepared ? database.execAgain(query, values) : database.exec(query, sql, values);
            prepared = true;
        }
        // After a failed row the commit is skipped; an empty `rows` still commits.
        ok = ok && transaction.commit();
        // Copied before the transaction's destructor runs at the end of this block.
        if (!ok) error = database.lastError();
    }
    return ok;
}

} // namespace bend
