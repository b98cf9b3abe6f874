// A PostgreSQL server for a shell script, and a look into it: the script's stations share it.
// Usage:
//   pg_serve start   -> prints "<socket folder> <port> <user> <database>" once the server
//                       answers, keeps it running until its standard input closes, then ends it.
//                       When no server can run here: prints "unavailable: <why>", ends with 3.
//   pg_serve query <socket folder> <port> <user> <database> <sql>
//                    -> each row of the result on a line, its values joined by '|'.
#include "support/PgServer.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int serve() {
    const QString why = support::PgServer::unavailableReason();
    if (!why.isEmpty()) {
        std::printf("unavailable: %s\n", qPrintable(why));
        return 3;
    }
    support::PgServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server.lastError()));
        return 1;
    }
    std::printf("%s %d %s %s\n", qPrintable(server.host()), server.port(),
                qPrintable(server.user()), qPrintable(server.database()));
    std::fflush(stdout);
    // The script holds our input open while it needs the server; a script killed outright
    // closes it too, so the server never outlives it.
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return server.stop() ? 0 : 1;
}

int query(char** argv) {
    int result = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("q"));
        db.setHostName(QString::fromLocal8Bit(argv[2]));
        db.setPort(QString::fromLocal8Bit(argv[3]).toInt());
        db.setUserName(QString::fromLocal8Bit(argv[4]));
        db.setDatabaseName(QString::fromLocal8Bit(argv[5]));
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        } else {
            QSqlQuery q(db);
            if (!q.exec(QString::fromUtf8(argv[6]))) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            } else {
                while (q.next()) {
                    QStringList values;
                    for (int i = 0; i < q.record().count(); ++i)
                        values << q.value(i).toString();
                    std::printf("%s\n", values.join(QLatin1Char('|')).toUtf8().constData());
                }
                result = 0;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("q"));
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "start" && argc == 2) return serve();
    if (command == "query" && argc == 7) return query(argv);
    std::fprintf(stderr, "usage: pg_serve start | pg_serve query <host> <port> <user> <database> "
                         "<sql>\n");
    return 2;
}
