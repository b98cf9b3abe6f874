// The job store chosen from a location: the station's own file or a server, which connection it
// works on, and what it tells a window about itself.
#include "platform/Database.h"
#include "platform/store/JobStore.h"
#include "support/PgServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class TstJobStore : public QObject {
    Q_OBJECT

    support::PgServer m_pg;
    QTemporaryDir m_dir;
    db::Database m_station; // the station's own file

    db::Server where() const { return {m_pg.host(), m_pg.port(), m_pg.database(), m_pg.user()}; }
    db::Location place(bool server) const {
        db::Location at(m_station.path());
        if (server) at.server = where();
        return at;
    }

  private slots:
    void initTestCase() {
        SUPPORT_NEED_PG_SERVER();
        QVERIFY2(m_pg.start(), qPrintable(m_pg.lastError()));
        QVERIFY(m_dir.isValid());
        QVERIFY(m_station.open(m_dir.filePath(QStringLiteral("station.mdb")),
                               db::Database::OpenMode::CreateIfMissing));
        QVERIFY(m_station.exec(QStringLiteral("CREATE TABLE Rohrdaten (Auftrag TEXT)")));
    }

    // The station's windows keep working on their own file when the jobs are there, and on a
    // connection of their own when they are on a server; only the shared store asks before a
    // deletion and names itself over the list.
    void choosesByPlace_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("Datei") << false;
        QTest::newRow("Server") << true;
    }
    void choosesByPlace() {
        QFETCH(bool, server);
        const auto jobs = store::JobStore::forStation(place(server), m_station);
        QCOMPARE(&jobs->database() == &m_station, !server);
        QVERIFY(jobs->database().isOpen());
        QCOMPARE(jobs->database().isServer(), server);
        QCOMPARE(jobs->isShared(), server);
        QVERIFY(jobs->reconnect());
        QCOMPARE(jobs->listNote().isEmpty(), !server);
        const QString question = jobs->deletionQuestion(QStringLiteral("A-17"));
        QCOMPARE(question.isEmpty(), !server);
        if (server) {
            QVERIFY(question.contains(QStringLiteral("„A-17“")));
            QVERIFY(question.contains(jobs->database().placeText()));
        }
        // The same store once more for its own use: a connection of its own to the same place.
        const auto own = store::JobStore::open(place(server));
        QVERIFY(&own->database() != &m_station);
        QVERIFY(own->database().isOpen());
        QVERIFY(own->database().isSamePlace(jobs->database()));
        QVERIFY(!own->database().isSamePlace(server ? m_station : *connectionTo(where())));
    }

    // A save on a server reuses the caller's connection, but never one inside a transaction of
    // its own: the save's commit would then be the caller's, and its rollback the caller's too.
    void reusesOnlyAnIdleConnectionToTheSameServer() {
        const std::unique_ptr<db::Database> mine = connectionTo(where());
        QVERIFY(mine);
        QCOMPARE(&store::JobStore::open(place(true), mine.get())->database(), mine.get());
        QVERIFY(mine->begin());
        const auto busy = store::JobStore::open(place(true), mine.get());
        QVERIFY(&busy->database() != mine.get());
        QVERIFY(busy->database().isOpen());
        QVERIFY(mine->inTransaction());
        mine->rollback();
        // Another server's connection, or a file's, is no connection to this one.
        db::Server other = where();
        other.database = QStringLiteral("postgres");
        const std::unique_ptr<db::Database> elsewhere = connectionTo(other);
        QVERIFY(elsewhere);
        QVERIFY(!elsewhere->isSamePlace(*mine));
        QVERIFY(&store::JobStore::open(place(true), elsewhere.get())->database() !=
                elsewhere.get());
        QVERIFY(&store::JobStore::open(place(false), &m_station)->database() != &m_station);
    }

  private:
    static std::unique_ptr<db::Database> connectionTo(const db::Server& server) {
        auto d = std::make_unique<db::Database>();
        if (!d->openServer(server)) return nullptr;
        return d;
    }
};

QTEST_GUILESS_MAIN(TstJobStore)
#include "tst_jobstore.moc"
