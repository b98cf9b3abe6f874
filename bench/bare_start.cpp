// The baseline of bench_cli: the least a Qt program that works on the database file does, start
// to exit. Usage: bare_start <file.mdb>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_start <file.mdb>\n");
        return 2;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        QSqlQuery query(db);
        ok = db.open() && query.exec(QStringLiteral("select count(*) from sqlite_master")) &&
             query.next();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    std::printf("%s\n", ok ? "ok" : "fehlgeschlagen");
    return ok ? 0 : 1;
}
