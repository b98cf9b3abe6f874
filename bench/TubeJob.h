// A working view of 44 rows (or as many as asked) on a database file of its own, for the tube
// benchmarks.
#pragma once

#include "bench/SyntheticTube.h"
#include "bend/Store.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "simulation/HandOver.h"

#include <QTemporaryDir>
#include <memory>

namespace bench {

// A working view of 44 rows (or `rows`) on a database file of its own; feeds, twists and
// bends made up but the same in every run, the first 44 rows the same for any count.
struct Job {
    QTemporaryDir dir;
    db::Database database;
    std::unique_ptr<db::Cursor> view;
    simulation::MainValues main;

    explicit Job(int rows = kRows) {
        database.open(dir.filePath(QStringLiteral("bench.mdb")),
                      db::Database::OpenMode::CreateIfMissing);
        store::createTables(database);
        Lcg rnd;
        database.begin();
        for (int nr = 1; nr <= rows; ++nr) {
            const double feed = 25 + rnd.next() * 225, twist = -120 + rnd.next() * 240;
            const double bend = nr == rows ? 0 : 30 + rnd.next() * 120;
            database.exec(QStringLiteral("insert into Koordinaten (Nr, mzb, vw, bw) "
                                         "values (?, ?, ?, ?)"),
                          {nr, num::roundHalfEven(feed, 2), num::roundHalfEven(twist, 2),
                           num::roundHalfEven(bend, 2)});
        }
        database.commit();
        view = std::make_unique<db::Cursor>(&database);
        view->setTable(QStringLiteral("koordinaten"));
        view->sortBy(QStringLiteral("Nr"));
        main.fakt = 1;
        main.r = 40.0;
        main.d = 20.0;
    }
};

} // namespace bench
