// The program's parts loaded at run time: a copy without its modules still runs the commands
// that need none and tells the missing windows and worksheet in German; the program itself
// links no graphics library, no libpq and no CAD library, which would slow every start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QString err;
};

// The program as a script starts it: no display, a German locale.
Run runProgram(const QString& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TstProgramModules : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The program copied alone into a folder of its own, as a portable copy without modules.
    QString lonelyProgram(const QString& folder) {
        QDir().mkpath(m_dir.filePath(folder));
        const QString copy = m_dir.filePath(folder + QStringLiteral("/torvelin"));
        if (!QFile::exists(copy)) QFile::copy(QStringLiteral(TORVELIN_EXE), copy);
        return copy;
    }

  private slots:
    void withoutModules_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("told"); // what standard error must say (empty: nothing)

        QTest::newRow("the windows") << QStringList() << 3
                                     << "torvelin: Das Modul der Fenster (libtorvelin-windows.so) "
                                        "ist nicht installiert; gesucht wurde: %1/"
                                        "libtorvelin-windows.so. Ohne es zeigt das Programm keine "
                                        "Fenster; die Befehle ohne Fenster gehen weiter";
        QTest::newRow("the worksheet")
            << QStringList{"arbeitsblatt", "A-1", "-o", "%1/A-1.pdf"} << 3
            << "torvelin: Das Modul für das Arbeitsblatt (libtorvelin-worksheet.so) ist nicht "
               "installiert; gesucht wurde: %1/libtorvelin-worksheet.so. Ohne es schreibt das "
               "Programm kein Arbeitsblatt";
        QTest::newRow("the version needs no module") << QStringList{"--version"} << 0 << "";
        QTest::newRow("a table needs no module")
            << QStringList{"berechnen", "%1/beispiel.csv", "--radius", "50", "--durchmesser", "20"}
            << 0 << "";
    }
    void withoutModules() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, told);
        const QString program = lonelyProgram(QStringLiteral("allein"));
        const QString folder = QFileInfo(program).absolutePath();
        QFile points(folder + QStringLiteral("/beispiel.csv"));
        QVERIFY(points.open(QIODevice::WriteOnly));
        points.write("X;Y;Z\n100;0;0\n0;100;0\n0;0;100\n");
        points.close();
        for (QString& a : arguments)
            a.replace(QStringLiteral("%1"), folder);

        const Run run = runProgram(program, arguments);
        QCOMPARE(run.code, code);
        if (told.isEmpty()) {
            QCOMPARE(run.err, QString());
        } else {
            QVERIFY2(run.err.startsWith(told.arg(folder)), qPrintable(run.err));
            QVERIFY(run.out.isEmpty());
        }
        QVERIFY(!QFile::exists(folder + QStringLiteral("/A-1.pdf")));
        if (arguments.value(0) == QStringLiteral("berechnen")) {
            // The worked example's marks: the table came out whole.
            QVERIFY2(run.out.contains("\r\n1;50;") && run.out.contains("\r\n3;257;"),
                     run.out.constData());
        }
    }

    // A file of the module's name that is no library: told as not loadable, with its place.
    void brokenModule() {
        const QString program = lonelyProgram(QStringLiteral("kaputt"));
        const QString module =
            QFileInfo(program).absolutePath() + QStringLiteral("/libtorvelin-worksheet.so");
        QFile bad(module);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("keine Bibliothek");
        bad.close();
        const Run run =
            runProgram(program, {QStringLiteral("arbeitsblatt"), QStringLiteral("A-1"),
                                 QStringLiteral("-o"), m_dir.filePath(QStringLiteral("A-1.pdf"))});
        QCOMPARE(run.code, 3);
        QVERIFY2(run.err.startsWith(QStringLiteral("torvelin: Das Modul für das Arbeitsblatt ") +
                                    module + QStringLiteral(" lässt sich nicht laden (")),
                 qPrintable(run.err));
    }

    // The libraries the program loads at every start, before any module: Qt Core and Sql with
    // SQLite, and nothing that only windows, the worksheet, a server or a STEP model need.
    void programLinksNoGraphics() {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"),
                      {QStringLiteral("-d"), QStringLiteral(TORVELIN_EXE)});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        QStringList needed;
        for (const QByteArray& line : readelf.readAllStandardOutput().split('\n')) {
            const qsizetype open = line.indexOf("Shared library: [");
            if (open >= 0)
                needed << QString::fromLatin1(line.mid(open + 17, line.indexOf(']') - open - 17));
        }
        QVERIFY2(needed.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(needed.join(' ')));
        static const QRegularExpression heavy(QStringLiteral(
            "^lib(Qt6(Gui|Widgets|PrintSupport|OpenGL|DBus)|pq|TK|GL|EGL|X11|xcb|fontconfig|"
            "freetype)"));
        for (const QString& library : needed)
            QVERIFY2(!heavy.match(library).hasMatch(),
                     qPrintable(QStringLiteral("the program links %1").arg(library)));
    }
};

QTEST_GUILESS_MAIN(TstProgramModules)
#include "tst_program_modules.moc"
