// Reading a machine's springback points for a material from the job store.
#include "workshop/SpringbackStore.h"

#include "bend/Schema.h"

#include <QSqlQuery>

namespace workshop {

// Only the spaces at the ends are dropped; those inside a name still count. Two blank names
// compare as equal, so springbackPoints turns a blank material away before it gets here.
bool sameMaterial(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

std::vector<bend::SpringbackPoint> springbackPoints(db::Database& store, const QString& machine,
                                                    const QString& material) {
    namespace col = schema::col;
    std::vector<bend::SpringbackPoint> points;
    const QString table = QLatin1String(schema::kSpringbackTable);
    // These tests run before the table is asked for its order or its rows.
    if (material.trimmed().isEmpty() || !store.isOpen() || !store.tableExists(table)) return points;
    const QString order = store.additionOrder(table);
    QSqlQuery q(store.handle());
    q.setForwardOnly(true);
    // The machine is bound as a parameter and matched by the database. The material is read along
    // and filtered below, so that sameMaterial alone decides what counts as equal. The positions
    // 0, 1 and 2 used below follow this column list.
    if (!store.exec(q,
                    QStringLiteral("SELECT ") +
                        db::quotedIdentifier(QLatin1String(col::Werkstoff)) + QStringLiteral(", ") +
                        db::quotedIdentifier(QLatin1String(col::Soll)) + QStringLiteral(", ") +
                        db::quotedIdentifier(QLatin1String(col::Einstellen)) +
                        QStringLiteral(" FROM ") + store.table(table) + QStringLiteral(" WHERE ") +
                        db::quotedIdentifier(QLatin1String(col::Maschine)) +
                        QStringLiteral(" = ? ORDER BY ") + order,
                    {machine}))
        return points;
    while (q.next()) {
        if (!sameMaterial(q.value(0).toString(), material)) continue;
        bool wantedOk = false, machineOk = false;
        const double wanted = q.value(1).toDouble(&wantedOk);
        const double set = q.value(2).toDouble(&machineOk);
        // A point needs both angles. The null tests stand beside the conversion flags so that a
        // NULL cannot pass as an angle of 0.
        if (wantedOk && machineOk && !q.value(1).isNull() && !q.value(2).isNull())
            points.push_back({wanted, set});
    }
    return points;
}

} // namespace workshop
