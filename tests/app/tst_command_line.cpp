// The program run with arguments and no display: the bending table as the window exports it,
// a STEP model in, jobs saved that the window opens, the worksheet, and the exit codes.
#include "TubeModels.h"
#include "app/Windows.h"
#include "bend/JobDocument.h"
#include "bend/ProgramLock.h"
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/TableExport.h"
#include "exchange/StepTube.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/PgServer.h"
#include "support/ScriptedDialogs.h"
#include "workshop/JobStore.h"
#include "workshop/Jobs.h"
#include "workshop/ui/Auftrag.h"

#include "workshop/SpringbackStore.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Runs the built program as a child process, the way a script would, and checks its exit code,
// standard output, standard error and the files it leaves. The expected tables come from the
// bending classes called directly in the test process, so command line and window are held to the
// same bytes. A new temporary folder for every test holds points files, database, lock and output.
// The expected exit codes are 0 for success, 1 for refused input and 2 for a file, database or
// server that cannot be used.
struct Run {
    // Stays at -1 when the program did not start, crashed or ran out of time. No test expects -1,
    // so such a run fails on its first check of the code.
    int code = -1;
    // Kept as raw bytes because the tables are compared byte for byte, byte order mark and line
    // ends included. Standard error is decoded as UTF-8, since only its wording is searched.
    QByteArray out;
    QString err;
};

// The program as a script starts it: no display of any kind, a German locale.
void startProgram(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_NUMERIC"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TORVELIN_EXE), arguments);
}

Run finishProgram(QProcess& process) {
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run runProgram(const QStringList& arguments) {
    QProcess process;
    startProgram(process, arguments);
    return finishProgram(process);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(keine Datei)");
}

// The field `column` (a header title) of every data row of an exported table.
QStringList csvColumn(const QByteArray& csv, const QString& column) {
    // The byte order mark has to go first, or it would stick to the first header title and that
    // column would not be found.
    QStringList lines = QString::fromUtf8(csv)
                            .remove(QChar(0xFEFF))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return {};
    // takeFirst removes the header, so the loop below sees data rows only. An unknown title gives
    // index -1, for which value() returns an empty string: the result then has one empty entry per
    // row and fails the comparison with the expected list. Fields are split at each semicolon,
    // with no regard to quotes.
    const int index = static_cast<int>(lines.takeFirst().split(QLatin1Char(';')).indexOf(column));
    QStringList values;
    for (const QString& line : lines)
        values << line.split(QLatin1Char(';')).value(index);
    return values;
}

} // namespace

class TstCommandLine : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString writeText(const QString& name, const QByteArray& text) {
        QFile file(path(name));
        // Returns an empty path when the file could not be written in full. The file is closed as
        // the function returns, so its bytes are on disk before a caller starts the program.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return {};
        return file.fileName();
    }

    // What the main window's export gives for rows typed as X, Y, Z (or XA, YA, ZA) and the
    // tube data as typed into its fields, after "&berechnen".
    QByteArray windowExport(const QList<std::array<double, 3>>& points, bool absolut,
                            const QString& radius, const QString& stretch, bool right,
                            const std::vector<bend::SpringbackPoint>& springback = {}) {
        QTemporaryDir folder;
        db::Database database;
        if (!store::openProgramDatabase(database, folder.path())) return {};
        bend::JobDocument job(&database);
        job.start();
        job.setAbsolut(absolut);
        job.setTubeData(radius, QStringLiteral("20"), stretch);
        job.setBendRight(right);
        const QString columns = absolut ? QStringLiteral("XA, YA, ZA") : QStringLiteral("X, Y, Z");
        int nr = 1;
        for (const auto& p : points)
            database.exec(
                QStringLiteral("insert into Koordinaten (Nr, %1) values (?, ?, ?, ?)").arg(columns),
                {nr++, p[0], p[1], p[2]});
        job.workingView()->requery();
        job.compute_bending_table();
        QString why;
        const QString file = folder.filePath(QStringLiteral("fenster.csv"));
        if (!bend::exportBendingTable(*job.workingView(), num::userLocale(), file, why, springback))
            return {};
        return fileBytes(file);
    }

  private slots:
    void initTestCase() {
        // The export and number functions called in this process use this locale. It is the
        // counterpart of the LC_ALL value given to the child.
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        tubemodels::quietLibrary();
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // The worked example of the computation from points files written in other ways: the same
    // bytes as the window's export, and the marks and twists the example gives.
    void berechnen_matches_the_windows_export_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("absolut");
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QStringList>("absoluteTwists");
        // The worked tubes' tables, options and all, are held against the window's by the
        // cases; here the other ways of writing a points file and an option's number.
        QTest::newRow("stretch 2, options with a point")
            << QByteArray("100\t0\t0\n0\t100\t0\n0\t0\t100\n") << QStringList{"--streckung", "2.0"}
            << false << QStringLiteral("2") << QStringList{"50", "127", "254"}
            << QStringList{"0", "90", "90"};
        QTest::newRow("absolute points")
            << QByteArray("100,0,0\n100,100,0\n100,100,100\n") << QStringList{"--absolut"} << true
            << QStringLiteral("0") << QStringList{"50", "128,5", "257"}
            << QStringList{"0", "90", "90"};
    }
    void berechnen_matches_the_windows_export() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, options);
        QFETCH(bool, absolut);
        QFETCH(QString, stretch);
        QFETCH(QStringList, marks);
        QFETCH(QStringList, absoluteTwists);
        const QString points = writeText(QStringLiteral("punkte.csv"), file);
        const QStringList common{QStringLiteral("berechnen"),     points,
                                 QStringLiteral("--radius"),      QStringLiteral("50"),
                                 QStringLiteral("--durchmesser"), QStringLiteral("20")};

        const Run toStdout = runProgram(common + options);
        QCOMPARE(toStdout.code, 0);
        QVERIFY2(toStdout.err.isEmpty(), qPrintable(toStdout.err));
        const Run toFile =
            runProgram(common + options + QStringList{"-o", path(QStringLiteral("tabelle.csv"))});
        QCOMPARE(toFile.code, 0);
        QVERIFY(toFile.out.isEmpty());

        const QList<std::array<double, 3>> rows =
            absolut ? QList<std::array<double, 3>>{{100, 0, 0}, {100, 100, 0}, {100, 100, 100}}
                    : QList<std::array<double, 3>>{{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
        const QByteArray window = windowExport(rows, absolut, QStringLiteral("50"), stretch, false);
        QVERIFY(!window.isEmpty());
        QCOMPARE(toStdout.out, window);
        QCOMPARE(fileBytes(path(QStringLiteral("tabelle.csv"))), window);
        QCOMPARE(csvColumn(window, QStringLiteral("Markierung")), marks);
        QCOMPARE(csvColumn(window, QStringLiteral("Rotation abs.")), absoluteTwists);
    }

    // With a machine and a material whose springback points the store holds, the table gains
    // the column "Maschine", byte for byte as the window's export with the same points; a
    // material without points leaves the table as it was and says so.
    void berechnen_adds_the_machine_angle() {
        db::Database database;
        QVERIFY(store::openProgramDatabase(database, m_dir->path()));
        QVERIFY(database.exec("INSERT INTO Maschine (name) VALUES ('M1')"));
        for (const auto& [wanted, set] : {std::pair{90, 93.5}, std::pair{45, 46.0}})
            QVERIFY(database.exec("INSERT INTO Rueckfederung (Maschine, Werkstoff, Soll, "
                                  "Einstellen) VALUES ('M1', 'Edelstahl', ?, ?)",
                                  {wanted, set}));
        const std::vector<bend::SpringbackPoint> law =
            workshop::springbackPoints(database, "M1", "edelstahl");
        QCOMPARE(law.size(), size_t(2));
        database.close();
        const QString db = path(QStringLiteral("Torvelin.mdb"));
        const QString points =
            writeText(QStringLiteral("punkte.csv"), "X;Y;Z\n100;0;0\n0;100;0\n0;0;100\n");
        const QStringList common{"berechnen",     points, "--radius",    "50",
                                 "--durchmesser", "20",   "--datenbank", db};
        const QList<std::array<double, 3>> rows{{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};

        const Run with =
            runProgram(common + QStringList{"--maschine", "M1", "--werkstoff", "Edelstahl"});
        QCOMPARE(with.code, 0);
        QVERIFY2(with.err.isEmpty(), qPrintable(with.err));
        const QByteArray window = windowExport(rows, false, "50", "0", false, law);
        QCOMPARE(with.out, window);
        QCOMPARE(csvColumn(with.out, QStringLiteral("Maschine")),
                 (QStringList{"93,5", "93,5", "0"}));
        const Run toFile = runProgram(common + QStringList{"--maschine", "M1", "--werkstoff",
                                                           "Edelstahl", "-o", path("t.csv")});
        QCOMPARE(toFile.code, 0);
        QCOMPARE(fileBytes(path("t.csv")), window);

        const Run other =
            runProgram(common + QStringList{"--maschine", "M1", "--werkstoff", "Alu"});
        QCOMPARE(other.code, 0);
        QCOMPARE(other.out, windowExport(rows, false, "50", "0", false));
        QVERIFY2(other.err.contains(QStringLiteral("keine Rückfederungspunkte")),
                 qPrintable(other.err));

        const Run unknown =
            runProgram(common + QStringList{"--maschine", "M9", "--werkstoff", "Edelstahl"});
        QCOMPARE(unknown.code, 1);
        QVERIFY(unknown.out.isEmpty());
        QVERIFY2(unknown.err.contains(QStringLiteral("„M9“")), qPrintable(unknown.err));
        const Run half = runProgram(common + QStringList{"--werkstoff", "Edelstahl"});
        QCOMPARE(half.code, 1);
        QVERIFY(half.out.isEmpty());

        // The machine's limits: each bend that breaks one is named on standard error, the table
        // is written all the same; --maschine alone checks the limits only.
        {
            db::Database again;
            QVERIFY(again.open(db));
            QVERIFY(again.exec("UPDATE Maschine SET MaxBiegewinkel = 80, MinGerade = 40"));
        }
        const Run limited = runProgram(common + QStringList{"--maschine", "M1"});
        QCOMPARE(limited.code, 0);
        QCOMPARE(limited.out, windowExport(rows, false, "50", "0", false));
        const QString angle = QStringLiteral("größer als der größte der Maschine (80°).");
        QCOMPARE(limited.err.count(angle), 2);
        QVERIFY2(
            limited.err.contains(QStringLiteral("torvelin: Biegung 1: Biegewinkel 90° ") + angle) &&
                limited.err.contains(QStringLiteral(
                    "torvelin: Biegung 2: Gerade vor der Biegung 0 mm: die Spannbacke der "
                    "Maschine braucht mindestens 40 mm.")),
            qPrintable(limited.err));
    }

    // A STEP model gives its centre line, bend radius and diameter; the table is the one the
    // window computes after its STEP import.
    void berechnen_takes_a_step_model() {
        tubemodels::Tube tube;
        // Four points make three straight pieces and two corners, so the table has three rows and
        // the last one has no bend: 90, 90, 0.
        tube.points = {{0, 0, 0}, {200, 0, 0}, {200, 150, 0}, {200, 150, 120}};
        tube.bendRadius = 40;
        const QString model = path(QStringLiteral("rohr.step"));
        QVERIFY(tubemodels::writeStep({tube}, model));

        // No radius or diameter is given here, unlike for a points file, so the run succeeds only
        // if both are taken from the model.
        const Run run = runProgram({QStringLiteral("berechnen"), model});
        QCOMPARE(run.code, 0);
        QCOMPARE(csvColumn(run.out, QStringLiteral("Biegung")), (QStringList{"90", "90", "0"}));

        QTemporaryDir folder;
        db::Database database;
        QVERIFY(store::openProgramDatabase(database, folder.path()));
        bend::JobDocument job(&database);
        job.start();
        const exchange::TubeImport read = exchange::importStepTube(model);
        QVERIFY(read.tube);
        QCOMPARE(job.takeCentreLine(read.tube->points, read.tube->bendRadius, read.tube->diameter),
                 bend::StoreResult::Stored);
        job.compute_bending_table();
        QCOMPARE(run.out,
                 bend::tableCsv(bend::readTableRows(*job.workingView()), num::userLocale()));

        // A radius named on the command line wins over the model's.
        const Run other = runProgram(
            {QStringLiteral("berechnen"), model, QStringLiteral("--radius"), QStringLiteral("60")});
        QCOMPARE(other.code, 0);
        // The radius moves the first mark: with legs of 200 and a right angle it lies at 200 - 40
        // = 160 for the model's radius and at 200 - 60 = 140 for the one named.
        QVERIFY(csvColumn(other.out, QStringLiteral("Markierung")) !=
                csvColumn(run.out, QStringLiteral("Markierung")));
    }

    // Many tubes in one run: each table as the single run writes it, a line per file in the
    // order given, and a bad file named at the end without stopping the others.
    void many_files_in_one_run() {
        QVERIFY(QDir().mkpath(path(QStringLiteral("rohre"))));
        const QByteArray good = "X;Y;Z\n100;0;0\n0;100;0\n0;0;100\n";
        const QString a = writeText(QStringLiteral("rohre/a.csv"), good);
        const QString b = writeText(QStringLiteral("rohre/b.csv"), "X;Y;Z\n100;x;0\n");
        const QString c = writeText(QStringLiteral("rohre/c.txt"), "200\t0\t0\n0\t50\t0\n");
        const QStringList tube{QStringLiteral("--radius"), QStringLiteral("50"),
                               QStringLiteral("--durchmesser"), QStringLiteral("20")};
        const QString out = path(QStringLiteral("tabellen"));
        // An older table of the same name is replaced whole.
        QVERIFY(QDir().mkpath(out));
        QVERIFY(!writeText(QStringLiteral("tabellen/a.csv"), "alt").isEmpty());

        const Run run = runProgram(QStringList{QStringLiteral("berechnen"), a, b, c} + tube +
                                   QStringList{QStringLiteral("-o"), out});
        QCOMPARE(run.code, 1);
        QVERIFY(run.out.isEmpty());
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].contains(a) && lines[0].contains(QStringLiteral("berechnet")),
                 qPrintable(run.err));
        QVERIFY2(lines[1].contains(b) && lines[1].contains(QStringLiteral("keine Zahl")),
                 qPrintable(run.err));
        QVERIFY2(lines[2].contains(c) && lines[2].contains(QStringLiteral("berechnet")),
                 qPrintable(run.err));
        QVERIFY2(lines[3].contains(QStringLiteral("1 von 3")) && lines[3].contains(b),
                 qPrintable(run.err));
        QCOMPARE(QDir(out).entryList(QDir::Files),
                 (QStringList{QStringLiteral("a.csv"), QStringLiteral("c.csv")}));
        for (const QString& input : {a, c}) {
            const Run one = runProgram(QStringList{QStringLiteral("berechnen"), input} + tube);
            QCOMPARE(one.code, 0);
            QCOMPARE(fileBytes(QDir(out).filePath(QFileInfo(input).completeBaseName() +
                                                  QStringLiteral(".csv"))),
                     one.out);
        }

        // A folder stands for its files; all good, so 0.
        QVERIFY(QFile::remove(b));
        const QString again = path(QStringLiteral("nochmal"));
        const Run folder =
            runProgram(QStringList{QStringLiteral("berechnen"), path(QStringLiteral("rohre"))} +
                       tube + QStringList{QStringLiteral("-o"), again});
        QCOMPARE(folder.code, 0);
        QCOMPARE(folder.err.count(QLatin1Char('\n')), 2);
        QCOMPARE(QDir(again).entryList(QDir::Files),
                 (QStringList{QStringLiteral("a.csv"), QStringLiteral("c.csv")}));

        // Several files need a folder to go to.
        const Run nowhere = runProgram(QStringList{QStringLiteral("berechnen"), a, c} + tube);
        QCOMPARE(nowhere.code, 1);
        QVERIFY2(nowhere.err.contains(QStringLiteral("Ordner mit -o")), qPrintable(nowhere.err));
    }

    // Enough tubes for the run to compute them side by side: each table still under its own
    // file's name with the single run's bytes (a STEP model's too), the lines in the order of the
    // files, the bad ones among them named, and of two files of one name the first that could be
    // computed.
    void many_tubes_computed_side_by_side() {
        const QStringList tube{QStringLiteral("--radius"), QStringLiteral("30"),
                               QStringLiteral("--durchmesser"), QStringLiteral("12")};
        QVERIFY(QDir().mkpath(path(QStringLiteral("viele"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("zweite"))));
        QStringList inputs;
        QStringList bad;
        for (int i = 0; i < 240; ++i) {
            const QString name = QStringLiteral("viele/r%1.csv").arg(i, 3, 10, QLatin1Char('0'));
            // Every tube its own: the second step's length and the third's direction vary.
            const QByteArray points = i % 9 == 4
                                          ? QByteArray("X;Y;Z\n10;zehn;0\n")
                                          : QStringLiteral("X;Y;Z\n100;0;0\n0;%1;0\n%2;0;80\n")
                                                .arg(50 + i)
                                                .arg(i % 2 ? i : -i)
                                                .toUtf8();
            inputs << writeText(name, points);
            if (i % 9 == 4) bad << inputs.last();
        }
        // A STEP model among them, read through its module.
        tubemodels::Tube model;
        model.points = {{0, 0, 0}, {200, 0, 0}, {200, 150, 0}, {200, 150, 120}};
        model.bendRadius = 40;
        inputs.insert(100, path(QStringLiteral("viele/modell.step")));
        QVERIFY(tubemodels::writeStep({model}, inputs[100]));
        // r004 is bad in the first folder, so the second folder's r004 gives the table;
        // r005 is good there, so the second r005 is skipped.
        inputs << writeText(QStringLiteral("zweite/r004.csv"), "X;Y;Z\n70;0;0\n0;0;70\n");
        inputs << writeText(QStringLiteral("zweite/r005.csv"), "X;Y;Z\n70;0;0\n0;0;70\n");
        bad << inputs.last();
        const QString out = path(QStringLiteral("viele_tabellen"));
        const Run run = runProgram(QStringList{QStringLiteral("berechnen")} + inputs + tube +
                                   QStringList{QStringLiteral("-o"), out});
        QCOMPARE(run.code, 1);
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), inputs.size() + 1);
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const QString& input = inputs[i];
            QVERIFY2(lines[i].startsWith(QStringLiteral("torvelin: ") + input + QLatin1Char(':')),
                     qPrintable(lines[i]));
            QCOMPARE(lines[i].contains(QStringLiteral("berechnet")), !bad.contains(input));
            if (bad.contains(input)) continue;
            const Run one = runProgram(QStringList{QStringLiteral("berechnen"), input} + tube);
            QCOMPARE(one.code, 0);
            QCOMPARE(fileBytes(QDir(out).filePath(QFileInfo(input).completeBaseName() +
                                                  QStringLiteral(".csv"))),
                     one.out);
        }
        QVERIFY2(
            lines.last().contains(QStringLiteral("%1 von %2").arg(bad.size()).arg(inputs.size())),
            qPrintable(lines.last()));
    }

    // A program installed without the STEP module: a model is refused in German, naming where
    // the module was looked for, and a point table is computed as ever.
    void without_the_step_module() {
        tubemodels::Tube tube;
        tube.points = {{0, 0, 0}, {200, 0, 0}, {200, 150, 0}};
        tube.bendRadius = 40;
        const QString model = path(QStringLiteral("rohr.step"));
        QVERIFY(tubemodels::writeStep({tube}, model));
        const QString points =
            writeText(QStringLiteral("punkte.csv"), "X;Y;Z\n100;0;0\n0;100;0\n0;0;100\n");
        // The programs started below inherit it.
        const QString missing = path(QStringLiteral("fehlt/libtorvelin-step.so"));
        qputenv("TORVELIN_STEP_MODULE", missing.toLocal8Bit());
        const Run step = runProgram({QStringLiteral("berechnen"), model});
        const Run csv = runProgram({QStringLiteral("berechnen"), points, QStringLiteral("--radius"),
                                    QStringLiteral("50"), QStringLiteral("--durchmesser"),
                                    QStringLiteral("20")});
        qunsetenv("TORVELIN_STEP_MODULE");

        QCOMPARE(step.code, 1);
        QVERIFY2(step.err.contains(QStringLiteral("Modul für STEP-Modelle")) &&
                     step.err.contains(missing),
                 qPrintable(step.err));
        QVERIFY(step.out.isEmpty());
        QCOMPARE(csv.code, 0);
        QCOMPARE(csvColumn(csv.out, QStringLiteral("Markierung")),
                 (QStringList{"50", "128,5", "257"}));
    }

    // Every refusal of input: exit 1, the German message on standard error, nothing on
    // standard output.
    void bad_input_is_refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QStringList tube{"--radius", "50", "--durchmesser", "20"};
        const QStringList compute = QStringList{"berechnen", "@"} + tube;
        QTest::newRow("a cell that is no number")
            << compute << QByteArray("1;2;3\n4;x;6\n") << QStringLiteral("Zeile 2, Spalte 2");
        QTest::newRow("a number read two ways")
            << compute << QByteArray("1.500\t0\t0\n0\t2\t0\n")
            << QStringLiteral("„1.500“ lässt sich zweifach lesen");
        QTest::newRow("no radius") << QStringList{"berechnen", "@", "--durchmesser", "20"}
                                   << QByteArray("1;2;3\n") << QStringLiteral("--radius");
        QTest::newRow("a radius that is no number")
            << QStringList{"berechnen", "@", "--radius", "4o", "--durchmesser", "20"}
            << QByteArray("1;2;3\n") << QStringLiteral("--radius: „4o“ ist keine Zahl.");
        // Tube data no tube can have: the words of the main window's "&berechnen".
        QTest::newRow("radius 0")
            << QStringList{"berechnen", "@", "--radius", "0", "--durchmesser", "20"}
            << QByteArray("1;2;3\n")
            << QStringLiteral("Der Biegeradius muss größer als 0 mm sein (eingetragen: 0 mm).");
        QTest::newRow("a radius below half the diameter")
            << QStringList{"auftrag",  "speichern", "R-1",           "--aus", "@",
                           "--radius", "1,5",       "--durchmesser", "25"}
            << QByteArray("1;2;3\n")
            << QStringLiteral("Der Biegeradius 1,5 mm ist kleiner als der halbe Rohrdurchmesser "
                              "(12,5 mm): so lässt sich kein Rohr biegen.");
        QTest::newRow("a stretch above 50 %")
            << (compute + QStringList{"--streckung", "80"}) << QByteArray("1;2;3\n")
            << QStringLiteral("Die Materialstreckung muss zwischen −50 % und 50 % liegen "
                              "(eingetragen: 80 %).");
        QTest::newRow("no such option")
            << (compute + QStringList{"--links"}) << QByteArray("1;2;3\n")
            << QStringLiteral("Die Option „--links“ gibt es nicht");
        QTest::newRow("no such command") << QStringList{"rechnen"} << QByteArray()
                                         << QStringLiteral("Den Befehl „rechnen“ gibt es nicht");
        QTest::newRow("no such file")
            << QStringList{"berechnen", "fehlt.csv", "--radius", "5", "--durchmesser", "2"}
            << QByteArray() << QStringLiteral("lässt sich nicht lesen");
        QTest::newRow("a box, not a tube") << QStringList{"berechnen", "@step"} << QByteArray()
                                           << QStringLiteral("kann nicht übernommen werden");
        QTest::newRow("a reserved job name")
            << (QStringList{"auftrag", "speichern", "Maschine", "--aus", "@"} + tube)
            << QByteArray("1;2;3\n") << QStringLiteral("„Maschine“");
    }
    void bad_input_is_refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString points = writeText(QStringLiteral("punkte.txt"), file);
        const QString box = path(QStringLiteral("kiste.step"));
        QVERIFY(tubemodels::writeBoxStep(box));
        for (QString& a : arguments) {
            if (a == QStringLiteral("@")) a = points;
            if (a == QStringLiteral("@step")) a = box;
        }
        const Run run = runProgram(arguments << QStringLiteral("--datenbank")
                                             << path(QStringLiteral("Torvelin.mdb")));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("Torvelin.mdb"))));
    }

    // The ambiguous text read as the option decides.
    void number_style_is_decided_by_an_option() {
        const QString points = writeText(QStringLiteral("punkte.txt"), "1.500\t0\t0\n0\t2\t0\n");
        const QStringList common{QStringLiteral("berechnen"),     points,
                                 QStringLiteral("--radius"),      QStringLiteral("1"),
                                 QStringLiteral("--durchmesser"), QStringLiteral("1")};
        // Radius and diameter are 1 to keep the tube possible under both readings. The same cell
        // must come out as 1500 here and as 1,5 below.
        const Run thousands = runProgram(common + QStringList{"--tausenderpunkt"});
        QCOMPARE(thousands.code, 0);
        QCOMPARE(csvColumn(thousands.out, QStringLiteral("X inkr.")).value(0),
                 QStringLiteral("1500"));
        const Run decimals = runProgram(common + QStringList{"--dezimalpunkt"});
        QCOMPARE(decimals.code, 0);
        QCOMPARE(csvColumn(decimals.out, QStringLiteral("X inkr.")).value(0),
                 QStringLiteral("1,5"));
    }

    // A target that cannot be written: exit 2, no file, an older file as it was.
    void unwritable_targets_give_2() {
        const QString points = writeText(QStringLiteral("punkte.csv"), "1;2;3\n");
        const QStringList common{QStringLiteral("berechnen"),
                                 points,
                                 QStringLiteral("--radius"),
                                 QStringLiteral("1"),
                                 QStringLiteral("--durchmesser"),
                                 QStringLiteral("1"),
                                 QStringLiteral("-o")};
        const QString missingFolder = path(QStringLiteral("fehlt/tabelle.csv"));
        Run run = runProgram(common + QStringList{missingFolder});
        QCOMPARE(run.code, 2);
        QVERIFY(run.err.contains(QStringLiteral("konnte nicht als")));
        // Paths are named whole, however long: a script's log must say which file it was.
        const auto whole = [](const QString& p) {
            return QString::fromUtf8("„%1“").arg(QDir::toNativeSeparators(p));
        };
        QVERIFY2(run.err.contains(whole(missingFolder)), qPrintable(run.err));
        QVERIFY(!QFile::exists(missingFolder));

        // A folder that takes no files: for an administrator, who may write anyway, the
        // folder holding a directory of the target's name does the same.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("gesperrt/tabelle.csv")));
        run = runProgram(common + QStringList{path(QStringLiteral("gesperrt/tabelle.csv"))});
        QCOMPARE(run.code, 2);
        QVERIFY(QFileInfo(path(QStringLiteral("gesperrt/tabelle.csv"))).isDir());
        QCOMPARE(QDir(path(QStringLiteral("gesperrt")))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("tabelle.csv")});

        // A database file the program cannot work on is named and kept as it is.
        const QByteArray notADatabase(4096, '\x5a');
        const QString file = writeText(QStringLiteral("Torvelin.mdb"), notADatabase);
        run = runProgram({QStringLiteral("auftrag"), QStringLiteral("speichern"),
                          QStringLiteral("4711"), QStringLiteral("--aus"), points,
                          QStringLiteral("--radius"), QStringLiteral("1"),
                          QStringLiteral("--durchmesser"), QStringLiteral("1"),
                          QStringLiteral("--datenbank"), file});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("kann nicht benutzt werden")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(whole(file)), qPrintable(run.err));
        QCOMPARE(fileBytes(file), notADatabase);
        QVERIFY(!QFile::exists(file + QStringLiteral(".lock")));
    }

    // A job saved from a script: listed, never written over, refused while a window holds the
    // file, and opened by the window's job list with its tube data and table.
    void saved_job_opens_in_the_window() {
        const QString points =
            writeText(QStringLiteral("punkte.csv"), "X;Y;Z\n100;0;0\n0;100;0\n0;0;100\n");
        const QString file = path(QLatin1String(schema::kDatabaseFile));
        const QStringList save{QStringLiteral("auftrag"),
                               QStringLiteral("speichern"),
                               QStringLiteral("4711"),
                               QStringLiteral("--aus"),
                               points,
                               QStringLiteral("--radius"),
                               QStringLiteral("50"),
                               QStringLiteral("--durchmesser"),
                               QStringLiteral("20"),
                               QStringLiteral("--streckung"),
                               QStringLiteral("1,5"),
                               QStringLiteral("--datenbank"),
                               file};
        Run run = runProgram(save);
        QCOMPARE(run.code, 0);
        QVERIFY(!QFile::exists(file + QStringLiteral(".lock"))); // released at the end

        run = runProgram({QStringLiteral("auftraege"), QStringLiteral("--datenbank"), file});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QByteArray("4711\n"));

        // The same name again is refused; so is any save while another program holds the file.
        run = runProgram(save);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("gibt es schon")), qPrintable(run.err));
        {
            store::ProgramLock window(file);
            QCOMPARE(window.take(), store::ProgramLock::Result::Taken);
            QStringList other = save;
            other[2] = QStringLiteral("4712");
            run = runProgram(other);
            QCOMPARE(run.code, 2);
            QVERIFY2(run.err.contains(QStringLiteral("wird schon bearbeitet")),
                     qPrintable(run.err));
        }
        run = runProgram({QStringLiteral("auftraege"), QStringLiteral("--datenbank"), file});
        QCOMPARE(run.out, QByteArray("4711\n"));

        db::Database database;
        QVERIFY(database.open(file));
        ScriptedDialogs dialogs;
        app::Windows windows(&database, &dialogs);
        windows.start();
        workshop::Auftrag& jobs = windows.showJobs();
        auto* list = jobs.findChild<QTreeWidget*>(QStringLiteral("jobList"));
        QVERIFY(list);
        QCOMPARE(list->topLevelItemCount(), 1);
        jobs.findChild<QLineEdit*>(QStringLiteral("tname"))->setText(QStringLiteral("4711"));
        jobs.findChild<QPushButton*>(QStringLiteral("open"))->click();
        bend::JobDocument& job = windows.document();
        QCOMPARE(job.jobNumber(), QStringLiteral("4711"));
        QCOMPARE(job.radiusText(), QStringLiteral("50"));
        QCOMPARE(job.stretchText(), QStringLiteral("1,5"));
        db::Cursor& view = *job.workingView();
        QCOMPARE(view.count(), 3);
        QStringList marks;
        for (int row = 0; row < view.count(); ++row)
            marks << db::valueText(view.valueAt(row, view.columnIndex(QStringLiteral("m"))));
        QCOMPARE(marks, (QStringList{"50", "127,4", "254,8"}));
    }

    // The worksheet of a saved job as PDF, on no display; a job that is not there: exit 1.
    void worksheet_as_pdf() {
        const QString points = writeText(QStringLiteral("punkte.csv"), "100;0;0\n0;100;0\n");
        const QString file = path(QLatin1String(schema::kDatabaseFile));
        QCOMPARE(
            runProgram({"auftrag", "speichern", "A-1", "--aus", points, "--absolut", "--rechts",
                        "--radius", "40", "--durchmesser", "12", "--datenbank", file})
                .code,
            0);
        {
            // The points were absolute and bent right; the windows' own settings stay as they
            // were, and the job keeps its own.
            db::Database database;
            QVERIFY(database.open(file));
            bend::JobDocument job(&database);
            QVERIFY(!job.absolut());
            QVERIFY(!job.bendRight());
            const bend::JobOptions kept = workshop::readJobOptions(database, "A-1");
            QCOMPARE(kept.absolut, std::optional<bool>(true));
            QCOMPARE(kept.bendRight, std::optional<bool>(true));
            QCOMPARE(kept.twistCcw, std::optional<bool>(false));
        }
        const QString pdf = path(QStringLiteral("A-1.pdf"));
        Run run = runProgram({"arbeitsblatt", "A-1", "--datenbank", file, "-o", pdf});
        QCOMPARE(run.code, 0);
        QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
        // The saved job's report, with the tube data of its rows in the header.
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(30000) && text.exitCode() == 0,
                 "pdftotext (poppler-utils, installed by scripts/setup.sh) could not read the PDF");
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(page.simplified().contains(
                     QStringLiteral("A-1 *** Biegeradius:40 *** Rohrdurchm.:12 *** "
                                    "Materialstreckung:0 *** Biegerichtung:rechts *** "
                                    "Verdrehwinkel:im Uhrzeigersinn ***")),
                 qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("TORVELIN - ARBEITSBLATT")));
        QVERIFY(page.contains(QStringLiteral("142,5"))); // the last mark, from absolute points
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));

        QVERIFY(!page.contains(QStringLiteral("Maschine:")));

        // A machine with springback points for the job's material: the angle to set beside
        // each bend (the bend of 135 degrees set as 135 * 93,5 / 90).
        {
            db::Database database;
            QVERIFY(database.open(file));
            QVERIFY(database.exec("UPDATE Rohrdaten SET Werkstoff = 'St37' WHERE Auftrag = 'A-1'"));
            // A box far off the tube: nothing to warn of.
            QVERIFY(database.exec(
                "INSERT INTO Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z, p3x, p3y, p3z, p4x, "
                "p4y, p4z, p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, p8x, p8y, p8z) VALUES "
                "('M1', 5000, 0, 100, 5100, 0, 100, 5100, 0, 0, 5000, 0, 0, 5000, 100, 100, 5100, "
                "100, 100, 5100, 100, 0, 5000, 100, 0)"));
            QVERIFY(database.exec("INSERT INTO Rueckfederung (Maschine, Werkstoff, Soll, "
                                  "Einstellen) VALUES ('M1', 'St37', 90, 93.5)"));
        }
        run =
            runProgram({"arbeitsblatt", "A-1", "--datenbank", file, "--maschine", "M1", "-o", pdf});
        QCOMPARE(run.code, 0);
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
        const QString withAngles = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(withAngles.contains(QRegularExpression(QStringLiteral("Maschine:\\s+140,25"))),
                 qPrintable(withAngles));

        // A job whose table holds no rows writes no sheet of headings alone.
        {
            db::Database database;
            QVERIFY(database.open(file));
            QVERIFY(database.exec("DELETE FROM [A-1]"));
        }
        QVERIFY(QFile::remove(pdf));
        run = runProgram({"arbeitsblatt", "A-1", "--datenbank", file, "-o", pdf});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Kein Arbeitsblatt für den Auftrag „A-1“: Die "
                                                 "Biegetabelle hat keine Zeilen.")),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));

        run = runProgram(
            {"arbeitsblatt", "A-2", "--datenbank", file, "-o", path(QStringLiteral("A-2.pdf"))});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("Einen Auftrag „A-2“ gibt es")));
        QVERIFY(!QFile::exists(path(QStringLiteral("A-2.pdf"))));
    }

    // With the settings file beside the database naming a server, the commands save, list and
    // print the jobs there, as the windows do; a server that is gone is exit code 2.
    void jobs_on_a_shared_server() {
        SUPPORT_NEED_PG_SERVER();
        support::PgServer pg;
        QVERIFY2(pg.start(), qPrintable(pg.lastError()));
        QVERIFY(workshop::writeJobStoreSetting(
            path(QLatin1String(workshop::kSettingsFile)),
            {true, {pg.host(), pg.port(), pg.database(), pg.user()}}));
        const QString points = writeText(QStringLiteral("punkte.csv"), "100;0;0\n0;100;0\n");
        const QString file = path(QLatin1String(schema::kDatabaseFile));
        Run run = runProgram({"auftrag", "speichern", "S-1", "--aus", points, "--absolut",
                              "--radius", "40", "--durchmesser", "12", "--datenbank", file});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        run = runProgram({"auftraege", "--datenbank", file});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QByteArray("S-1\n"));
        {
            db::Database local;
            QVERIFY(local.open(file));
            QVERIFY(!local.tableExists(QStringLiteral("S-1"))); // the job is on the server only
        }
        const QString pdf = path(QStringLiteral("S-1.pdf"));
        run = runProgram({"arbeitsblatt", "S-1", "--datenbank", file, "-o", pdf});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(fileBytes(pdf).startsWith("%PDF-"));

        QVERIFY(pg.kill());
        run = runProgram({"auftraege", "--datenbank", file});
        QCOMPARE(run.code, 2);
        // In German what happened and what to do; the driver's words only as details.
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(QStringLiteral("nicht erreichbar")) &&
                     lines[0].contains(QStringLiteral("läuft kein PostgreSQL-Server")) &&
                     lines[0].contains(QStringLiteral("Starten Sie")) &&
                     !lines[0].contains(QStringLiteral("socket")),
                 qPrintable(run.err));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Einzelheiten: Meldung des Treibers: ")),
                 qPrintable(run.err));
    }

    // Eight stations saving one new name on one server at once, first on a server without any
    // table yet, then with every save held at the job list until all eight wait there: one job
    // is made, and each of the seven others gets the one sentence a single station gets, with
    // nothing of the server's own notes on standard error.
    void eight_stations_save_one_name() {
        SUPPORT_NEED_PG_SERVER();
        support::PgServer pg;
        QVERIFY2(pg.start(), qPrintable(pg.lastError()));
        const db::Server server{pg.host(), pg.port(), pg.database(), pg.user()};
        const QString points = writeText(QStringLiteral("punkte.csv"), "100;0;0\n0;100;0\n");
        constexpr int kStations = 8;
        QStringList files;
        for (int i = 0; i < kStations; ++i) {
            const QString folder = path(QStringLiteral("platz%1").arg(i));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(workshop::writeJobStoreSetting(
                QDir(folder).filePath(QLatin1String(workshop::kSettingsFile)), {true, server}));
            files << QDir(folder).filePath(QLatin1String(schema::kDatabaseFile));
        }
        db::Database look;
        QVERIFY(look.openServer(server));
        const auto saveEverywhere = [&](const QString& name,
                                        const std::function<void()>& meanwhile) {
            std::vector<std::unique_ptr<QProcess>> runs;
            for (const QString& file : files) {
                runs.push_back(std::make_unique<QProcess>());
                startProgram(*runs.back(),
                             {"auftrag", "speichern", name, "--aus", points, "--radius", "40",
                              "--durchmesser", "12", "--datenbank", file});
            }
            meanwhile();
            QList<Run> done;
            for (auto& run : runs)
                done << finishProgram(*run);
            return done;
        };
        const auto oneOutcome = [&](const QList<Run>& runs, const QString& name) {
            int saved = 0;
            const QString refusal = QStringLiteral("torvelin: Einen Auftrag „%1“ gibt es schon; "
                                                   "er wird nicht überschrieben.\n")
                                        .arg(name);
            for (const Run& run : runs) {
                if (run.code == 0) {
                    ++saved;
                    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
                    continue;
                }
                QVERIFY2(run.code == 1, qPrintable(run.err));
                QCOMPARE(run.err, refusal);
            }
            QCOMPARE(saved, 1);
            QSqlQuery q(look.handle());
            QVERIFY(look.exec(q,
                              QStringLiteral("SELECT count(*) FROM \"Rohrdaten\" WHERE "
                                             "\"Auftrag\" = ?"),
                              {name}));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(look.tableExists(name));
        };
        oneOutcome(saveEverywhere(QStringLiteral("Erster"), [] {}), QStringLiteral("Erster"));

        // The job list held, so that every save is past its look for the name before any goes on.
        QVERIFY(look.begin());
        QVERIFY(look.exec(QStringLiteral("LOCK TABLE \"Rohrdaten\" IN EXCLUSIVE MODE")));
        const QList<Run> held = saveEverywhere(QStringLiteral("Zugleich"), [&] {
            db::Database watch;
            QVERIFY(watch.openServer(server));
            QDeadlineTimer deadline(20000);
            int waiting = 0;
            while (waiting < kStations && !deadline.hasExpired()) {
                QSqlQuery q(watch.handle());
                if (watch.exec(q, QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                 "WHERE wait_event_type = 'Lock'")) &&
                    q.next())
                    waiting = q.value(0).toInt();
                QThread::msleep(5);
            }
            look.rollback();
            QCOMPARE(waiting, kStations);
        });
        oneOutcome(held, QStringLiteral("Zugleich"));
    }

    void help_and_version() {
        Run run = runProgram({QStringLiteral("--help")});
        QCOMPARE(run.code, 0);
        QVERIFY(QString::fromUtf8(run.out).contains(QStringLiteral("torvelin berechnen PUNKTE")));
        run = runProgram({QStringLiteral("--version")});
        QCOMPARE(run.code, 0);
        // Only the name and the blank after it are checked, so the test does not depend on the
        // version number.
        QVERIFY(run.out.startsWith("Torvelin "));
    }
};

// With Qt Widgets in use this macro creates a QApplication, which the test that opens the real
// windows needs. The test process therefore needs a Qt platform of its own, even though the
// program it starts is run without one.
QTEST_MAIN(TstCommandLine)
#include "tst_command_line.moc"
