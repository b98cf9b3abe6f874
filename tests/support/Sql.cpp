// What a database file holds, read back by plain SQL for a test to compare.
#include "support/Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace support {

namespace {

// Runs SQL on a test's database and turns the result into values or text that can be compared. The
// readers pass their statement through run(), directly or by way of scalar() and rowTexts(), and
// then step through the rows. None of them reports an error separately: a failure comes back as an
// invalid value, -1, an empty list or a "failed: " line, so it surfaces in the test's comparison.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    if (!query.prepare(sql)) return false;
    // Values are bound by position, so their order must match the question marks in the statement.
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

QString failed(const QString& sql) {
    return QStringLiteral("failed: ") + sql;
}

} // namespace

QVariant scalar(const db::Database& database, const QString& sql, const QVariantList& values) {
    QSqlQuery query(database.handle());
    if (!run(query, sql, values) || !query.next()) return {};
    return query.value(0);
}

QVariantList column(const db::Database& database, const QString& sql) {
    QSqlQuery query(database.handle());
    if (!run(query, sql, {})) return {failed(sql)};
    QVariantList values;
    while (query.next())
        values << query.value(0);
    return values;
}

int rowCount(const db::Database& database, const QString& table) {
    // A table name cannot be bound as a value, so it is put into brackets, which allow blanks as
    // in [Bogen 1]. A name holding a closing bracket would end the quoting early.
    const QVariant n = scalar(database, QStringLiteral("SELECT count(*) FROM [%1]").arg(table));
    // count(*) gives a row even for an empty table, so an invalid value means the query failed: 0
    // is empty, -1 unreadable.
    return n.isValid() ? n.toInt() : -1;
}

QList<QVariantList> rows(const db::Database& database, const QString& sql) {
    QSqlQuery query(database.handle());
    QList<QVariantList> out;
    if (!run(query, sql, {})) return out;
    while (query.next()) {
        QVariantList values;
        for (int c = 0; c < query.record().count(); ++c)
            values << query.value(c);
        out << values;
    }
    return out;
}

// NULL and empty text both come out as an empty field here, and a '|' inside a value is not
// escaped. wholeFile() tells NULL from empty text.
QStringList rowTexts(const db::Database& database, const QString& sql) {
    QSqlQuery query(database.handle());
    if (!run(query, sql, {})) return {failed(sql)};
    QStringList out;
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < query.record().count(); ++c)
            values << query.value(c).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QStringList sortedTableRows(const db::Database& database, const QString& table) {
    QStringList rows = rowTexts(database, QStringLiteral("SELECT * FROM [%1]").arg(table));
    rows.sort();
    return rows;
}

QStringList wholeFile(const db::Database& database) {
    QStringList out;
    QSqlQuery tables(database.handle());
    if (!run(tables,
             QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY "
                            "name"),
             {}))
        return {failed(QStringLiteral("sqlite_master"))};
    while (tables.next()) {
        const QString name = tables.value(0).toString();
        out << QStringLiteral("table ") + name + QStringLiteral(": ") + tables.value(1).toString();
        // A second query, because the outer one is still stepping through the table names.
        QSqlQuery rows(database.handle());
        const QString sql = QStringLiteral("SELECT rowid, * FROM [%1] ORDER BY rowid").arg(name);
        if (!run(rows, sql, {})) {
            // The failure becomes part of the text and the remaining tables are still read.
            out << failed(sql);
            continue;
        }
        // Empty and text, 1 and 1.0 are told apart: a value put back must be the same value.
        while (rows.next()) {
            QStringList values;
            for (int c = 0; c < rows.record().count(); ++c) {
                const QVariant v = rows.value(c);
                // The type name goes before the value: integer 1 gives "qlonglong:1" and real 1.0
                // gives "double:1". NULL stands without a type, while empty text reads "QString:".
                values << (v.isNull() ? QStringLiteral("NULL")
                                      : QLatin1String(v.typeName()) + u':' + v.toString());
            }
            out << name + QStringLiteral(" | ") + values.join(u'|');
        }
    }
    return out;
}

} // namespace support
