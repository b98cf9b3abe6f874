// Worked tubes, one folder each: points and options put in as a user does, then the bending
// table exported, the 3D view's picture and the worksheet's first page held against the folder.
//
// A folder holds README (one line: what the case shows), optionen.txt, punkte.csv and the
// expected biegetabelle.csv, ansicht.png and arbeitsblatt.png. optionen.txt has "key = value"
// lines: radius, durchmesser, streckung and werkstoff as typed; rechts, gegen_uhrzeigersinn and
// absolut "ja" or "nein"; eingabe "getippt" (the default), "importiert" or "ybc"; a machine as
// maschine (its name), ecken (24 numbers, P1 to P8), min_gerade, max_biegewinkel,
// max_rohrlaenge and one line "rueckfederung = <wanted> <set>" per springback point of the
// case's werkstoff; auftrag: the job is saved under this name after "berechnen", then
// "neuer Auftrag", then opened again before the view, the export and "Druck"; schritt: the
// bend typed into the stepper after the whole tube, its picture expected in schritt.png.
// TORVELIN_UPDATE_REFERENCES=1
// writes the expected files from what the program makes now (look at them before committing).
// A picture that differs is written with a difference picture beside it into the build's
// folder `unterschiede/`, and the failure names both.
#include "app/Windows.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/report/Painter.h"
#include "simulation/ui/BendStepper.h"
#include "support/Keys.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The day printed on every worksheet of a case, so that its picture does not follow the calendar.
const QDate kPrintDay(2001, 2, 3);
constexpr int kWorksheetDpi = 60;

bool updating() {
    return qEnvironmentVariableIntValue("TORVELIN_UPDATE_REFERENCES") == 1;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// What optionen.txt says, key by key; a key may stand more than once (springback points).
struct Options {
    QList<std::pair<QString, QString>> entries;

    QString value(const QString& key, const QString& otherwise = {}) const {
        for (const auto& [k, v] : entries)
            if (k == key) return v;
        return otherwise;
    }
    QStringList values(const QString& key) const {
        QStringList out;
        for (const auto& [k, v] : entries)
            if (k == key) out << v;
        return out;
    }
    bool yes(const QString& key) const { return value(key) == QLatin1String("ja"); }
};

const QStringList kKnownOptions = {QStringLiteral("radius"),
                                   QStringLiteral("durchmesser"),
                                   QStringLiteral("streckung"),
                                   QStringLiteral("rechts"),
                                   QStringLiteral("gegen_uhrzeigersinn"),
                                   QStringLiteral("absolut"),
                                   QStringLiteral("eingabe"),
                                   QStringLiteral("werkstoff"),
                                   QStringLiteral("maschine"),
                                   QStringLiteral("ecken"),
                                   QStringLiteral("min_gerade"),
                                   QStringLiteral("max_biegewinkel"),
                                   QStringLiteral("max_rohrlaenge"),
                                   QStringLiteral("rueckfederung"),
                                   QStringLiteral("auftrag"),
                                   QStringLiteral("schritt")};

// "key = value" lines; blank lines and lines from '#' on are left out. A key the test does not
// know is an error, so that a mistyped option cannot pass unnoticed.
std::optional<Options> readOptions(const QString& path, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("cannot read ") + path;
        return std::nullopt;
    }
    Options out;
    int number = 0;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        ++number;
        const QString line = raw.section(u'#', 0, 0).trimmed();
        if (line.isEmpty()) continue;
        const qsizetype equals = line.indexOf(u'=');
        const QString key = line.left(equals).trimmed();
        if (equals < 0 || !kKnownOptions.contains(key)) {
            *why = QStringLiteral("%1 line %2: no option \"%3\"").arg(path).arg(number).arg(line);
            return std::nullopt;
        }
        const QString value = line.mid(equals + 1).trimmed();
        const bool choice = key == QLatin1String("rechts") ||
                            key == QLatin1String("gegen_uhrzeigersinn") ||
                            key == QLatin1String("absolut");
        if (choice && value != QLatin1String("ja") && value != QLatin1String("nein")) {
            *why = QStringLiteral("%1 line %2: \"%3\" is neither ja nor nein")
                       .arg(path)
                       .arg(number)
                       .arg(value);
            return std::nullopt;
        }
        out.entries.append({key, value});
    }
    return out;
}

// The lines of punkte.csv after its header line (Nr;X;Y;Z, or Nr;Länge;Rotation;Biegung for a
// table typed on "Y-B-C"), cells as they are typed.
QList<QStringList> readPoints(const QString& path) {
    QList<QStringList> out;
    const QStringList lines = QString::fromUtf8(fileBytes(path)).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty()) out << lines[i].trimmed().split(u';');
    return out;
}

// The first cell in which two exported tables differ, named by its column's title and its row.
QString firstTableDifference(const QByteArray& actual, const QByteArray& expected) {
    const auto rows = [](const QByteArray& bytes) {
        QList<QStringList> out;
        for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n")))
            out << line.split(u';');
        return out;
    };
    const QList<QStringList> got = rows(actual), want = rows(expected);
    const QStringList titles = want.value(0);
    for (qsizetype r = 0; r < std::max(got.size(), want.size()); ++r) {
        const QStringList g = got.value(r), w = want.value(r);
        for (qsizetype c = 0; c < std::max(g.size(), w.size()); ++c) {
            if (g.value(c) == w.value(c) && c < g.size() && c < w.size()) continue;
            const QString where = r == 0 ? QStringLiteral("header, column %1").arg(c + 1)
                                         : QStringLiteral("column \"%1\", row %2 (Nr %3)")
                                               .arg(titles.value(c, QString::number(c + 1)))
                                               .arg(r)
                                               .arg(w.value(0, g.value(0)));
            return QStringLiteral("%1: got \"%2\", expected \"%3\"")
                .arg(where, c < g.size() ? g[c] : QStringLiteral("(nothing)"),
                     c < w.size() ? w[c] : QStringLiteral("(nothing)"));
        }
    }
    return QStringLiteral("the bytes differ (line ends or byte order mark)");
}

// Compares a picture with the expected one exactly. On a difference the picture and a
// difference picture (red where pixels differ, the picture dimmed elsewhere) are written into
// `outFolder`; the message names them, the count of differing pixels and where they lie.
QString pictureDifference(const QImage& picture, const QString& expectedPath,
                          const QString& outFolder, const QString& stem) {
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    if (expected.isNull())
        return QStringLiteral("no expected picture %1 (TORVELIN_UPDATE_REFERENCES=1 writes it)")
            .arg(expectedPath);
    QImage diff(actual.size(), QImage::Format_RGB32);
    int differing = 0;
    QRect where;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const bool same = expected.valid(x, y) && expected.pixel(x, y) == actual.pixel(x, y);
            const int grey = 170 + qGray(actual.pixel(x, y)) / 3;
            diff.setPixel(x, y, same ? qRgb(grey, grey, grey) : qRgb(255, 0, 0));
            if (!same) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
        }
    const QString actualPath = QDir(outFolder).filePath(stem + QStringLiteral("-ist.png"));
    const QString diffPath = QDir(outFolder).filePath(stem + QStringLiteral("-unterschied.png"));
    if (differing == 0 && expected.size() == actual.size()) {
        // Pictures of an earlier failure would tell of a difference that is gone.
        QFile::remove(actualPath);
        QFile::remove(diffPath);
        return {};
    }
    if (!where.isNull()) { // a frame around them, so that a single pixel is found at a glance
        QPainter frame(&diff);
        frame.setPen(QPen(Qt::red, 1));
        frame.drawRect(where.adjusted(-4, -4, 4, 4));
    }
    QDir().mkpath(outFolder);
    const bool written = actual.save(actualPath) && diff.save(diffPath);
    QString text = QStringLiteral("%1 pixels differ from %2").arg(differing).arg(expectedPath);
    if (expected.size() != actual.size())
        text += QStringLiteral(" (size %1x%2, expected %3x%4)")
                    .arg(actual.width())
                    .arg(actual.height())
                    .arg(expected.width())
                    .arg(expected.height());
    if (!where.isNull())
        text += QStringLiteral(", within x %1..%2, y %3..%4")
                    .arg(where.left())
                    .arg(where.right())
                    .arg(where.top())
                    .arg(where.bottom());
    return text + (written ? QStringLiteral("; picture %1, difference %2").arg(actualPath, diffPath)
                           : QStringLiteral("; could not write into %1").arg(outFolder));
}

// The first page of a PDF as poppler draws it at the cases' resolution, in grey as a workshop's
// printer has it (half the size of the file); null when it cannot.
QImage firstPage(const QString& pdf, QString* why) {
    QProcess run;
    const QString base = pdf.chopped(4);
    run.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"),
               QString::number(kWorksheetDpi), QStringLiteral("-f"), QStringLiteral("1"),
               QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
               base});
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        *why =
            QStringLiteral("pdftoppm (poppler-utils, installed by scripts/setup.sh) could not "
                           "draw %1: %2")
                .arg(pdf, QString::fromLocal8Bit(run.readAllStandardError()) + run.errorString());
        return {};
    }
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

class TstCases : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs; // every window's dialogs; outlives them
    std::unique_ptr<app::Windows> m_windows;

    bend::Erfass& erfass() { return m_windows->mainWindow(); }
    template <class T = QLineEdit> T* child(const char* name) {
        T* widget = erfass().findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("the main window has no control named %s", name);
        return widget;
    }
    QAction* action(const char* name) { return child<QAction>(name); }
    void typeOnTab(int tab, const char* field, const QString& text) {
        erfass().tabs()->setCurrentIndex(tab);
        support::typeAndLeave(child(field), text);
    }
    void tick(int tab, const char* box) {
        erfass().tabs()->setCurrentIndex(tab);
        auto* check = child<QCheckBox>(box);
        QVERIFY(!check->isChecked());
        // Space rather than a click: a click in the middle of a wide box may miss its text.
        check->setFocus(Qt::TabFocusReason);
        QTest::keyClick(check, Qt::Key_Space);
        QVERIFY(check->isChecked());
    }

    // The case's machine and its springback points, written straight into the file as the
    // machine windows would leave them. A number that does not read fails the case.
    void storeMachine(const Options& options) {
        const QString name = options.value(QStringLiteral("maschine"));
        const QStringList corners =
            options.value(QStringLiteral("ecken")).split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(corners.size(), 24);
        QStringList columns{QStringLiteral("name")};
        QVariantList values{name};
        const auto number = [](const QString& text) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            return ok ? QVariant(value) : QVariant();
        };
        for (int i = 0; i < 24; ++i) {
            columns << QStringLiteral("p%1%2").arg(i / 3 + 1).arg(QLatin1Char("xyz"[i % 3]));
            values << number(corners[i]);
        }
        for (const auto& [key, column] : {std::pair{"min_gerade", "MinGerade"},
                                          {"max_biegewinkel", "MaxBiegewinkel"},
                                          {"max_rohrlaenge", "MaxRohrlaenge"}}) {
            const QString value = options.value(QLatin1String(key));
            if (value.isEmpty()) continue;
            columns << QLatin1String(column);
            values << number(value);
        }
        for (const QVariant& value : values)
            QVERIFY2(!value.isNull(), "a machine's number in optionen.txt does not read");
        const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u',');
        QVERIFY(m_db->exec(
            QStringLiteral("insert into Maschine (%1) values (%2)").arg(columns.join(u','), marks),
            values));
        for (const QString& point : options.values(QStringLiteral("rueckfederung"))) {
            const QStringList angles = point.split(u' ', Qt::SkipEmptyParts);
            QCOMPARE(angles.size(), 2);
            const QVariant wanted = number(angles[0]), set = number(angles[1]);
            QVERIFY2(!wanted.isNull() && !set.isNull(), qPrintable(point));
            QVERIFY(m_db->exec("insert into Rueckfederung (Maschine, Werkstoff, Soll, Einstellen) "
                               "values (?, ?, ?, ?)",
                               {name, options.value(QStringLiteral("werkstoff")), wanted, set}));
        }
    }

    // "bearbeiten/auswählen" in the 3D view, the machine's row, "OK".
    void chooseMachine(const QString& name) {
        engine::Form1& view = *m_windows->view();
        view.actionEditMachine()->trigger();
        workshop::maschine* window = m_windows->machineWindow();
        QVERIFY(window);
        db::Cursor* machines = window->view();
        int row = 0;
        while (row < machines->count() &&
               machines->valueAt(row, machines->columnIndex(QStringLiteral("name"))).toString() !=
                   name)
            ++row;
        QVERIFY2(row < machines->count(), qPrintable(QStringLiteral("no machine ") + name));
        QVERIFY(machines->moveTo(row));
        support::click(window->okButton());
        QVERIFY(window->isHidden());
    }

    // The points, typed row by row after "&neu" as the coordinates tab takes them, or imported
    // from the case's file through "Punkte importieren...", or the rows of a table typed as
    // lengths, twists and bends on "Y-B-C"; then that tab's "berechnen".
    void enterAndCompute(const QString& entry, bool absolut, const QString& pointsFile) {
        if (entry == QLatin1String("importiert")) {
            m_dialogs->files.enqueue(pointsFile);
            action("punkteImportieren")->trigger();
            QVERIFY(m_dialogs->files.isEmpty());
            erfass().tabs()->setCurrentIndex(0);
            support::click(child<QPushButton>("berechnen"));
            return;
        }
        QVERIFY2(entry == QLatin1String("getippt") || entry == QLatin1String("ybc"),
                 qPrintable(QStringLiteral("no entry \"%1\"").arg(entry)));
        const bool ybc = entry == QLatin1String("ybc");
        const QList<QStringList> points = readPoints(pointsFile);
        QVERIFY2(!points.isEmpty(), qPrintable(QStringLiteral("no points in ") + pointsFile));
        erfass().tabs()->setCurrentIndex(ybc ? 3 : 0);
        const char* fields[3][4] = {{"nr", "bx", "by", "bz"},
                                    {"nr", "bxa", "bya", "bza"},
                                    {"nr_ybc", "l_ybc", "vw_ybc", "bw_ybc"}};
        const auto& row = fields[ybc ? 2 : absolut ? 1 : 0];
        for (const QStringList& point : points) {
            QCOMPARE(point.size(), 4);
            support::click(child<QPushButton>(ybc ? "neu_ybc" : "neu"));
            for (int i = 0; i < 4; ++i)
                support::typeAndLeave(child(row[i]), point[i]);
        }
        support::click(child<QPushButton>(ybc ? "berechnen_ybc" : "berechnen"));
    }

    // "Datei", the name, "speichern"; "neuer Auftrag"; "Datei", the name, "öffnen". The job
    // window stays open, as a user leaves it.
    void saveAndOpenAgain(const QString& name) {
        for (const char* button : {"save", "open"}) {
            action("menuDatei")->trigger();
            workshop::Auftrag& jobs = m_windows->showJobs(); // the window "Datei" showed
            support::typeInto(jobs.tname(), name);
            support::click(jobs.findChild<QPushButton*>(QLatin1String(button)));
            if (QLatin1String(button) == QLatin1String("save")) {
                QCOMPARE(erfass().document().jobNumber(), name);
                action("menuNeuerAuftrag")->trigger();
                QVERIFY(erfass().document().jobNumber() != name);
            }
        }
        QCOMPARE(erfass().document().jobNumber(), name);
    }

    // "torvelin berechnen" on the case's points file with its options, as a script runs it: no
    // display, a German locale. Its table; empty when it did not end well, and `why` says how.
    QByteArray commandLineTable(const Options& options, const QString& pointsFile, QString* why) {
        QStringList arguments{QStringLiteral("berechnen"),
                              pointsFile,
                              QStringLiteral("--radius"),
                              options.value(QStringLiteral("radius")),
                              QStringLiteral("--durchmesser"),
                              options.value(QStringLiteral("durchmesser")),
                              QStringLiteral("--streckung"),
                              options.value(QStringLiteral("streckung"), QStringLiteral("0"))};
        for (const auto& [key, flag] : {std::pair{"rechts", "--rechts"},
                                        {"gegen_uhrzeigersinn", "--gegen-uhrzeigersinn"},
                                        {"absolut", "--absolut"}})
            if (options.yes(QLatin1String(key))) arguments << QLatin1String(flag);
        if (const QString machine = options.value(QStringLiteral("maschine")); !machine.isEmpty())
            arguments << QStringLiteral("--maschine") << machine << QStringLiteral("--werkstoff")
                      << options.value(QStringLiteral("werkstoff")) << QStringLiteral("--datenbank")
                      << m_db->path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_NUMERIC"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(TORVELIN_EXE), arguments);
        const bool ended = run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit;
        if (ended && run.exitCode() == 0) return run.readAllStandardOutput();
        *why = QStringLiteral("torvelin %1: %2")
                   .arg(arguments.join(u' '), QString::fromUtf8(run.readAllStandardError()));
        return {};
    }

    // Compare with an expected file, or write it when updating.
    void checkTable(const QString& folder, const QByteArray& actual) {
        const QString path = QDir(folder).filePath(QStringLiteral("biegetabelle.csv"));
        if (updating()) {
            QVERIFY2(writeBytes(path, actual), qPrintable(QStringLiteral("cannot write ") + path));
            return;
        }
        const QByteArray expected = fileBytes(path);
        QVERIFY2(!expected.isEmpty(),
                 qPrintable(QStringLiteral("no expected table %1 (TORVELIN_UPDATE_REFERENCES=1 "
                                           "writes it)")
                                .arg(path)));
        if (actual != expected)
            QFAIL(qPrintable(
                QStringLiteral("%1: %2").arg(path, firstTableDifference(actual, expected))));
    }
    void checkPicture(const QString& folder, const QString& file, const QImage& picture) {
        QVERIFY2(!picture.isNull(), qPrintable(QStringLiteral("no picture for ") + file));
        const QString path = QDir(folder).filePath(file);
        if (updating()) {
            QVERIFY2(picture.save(path), qPrintable(QStringLiteral("cannot write ") + path));
            return;
        }
        const QString stem = QDir(folder).dirName() + u'-' + QFileInfo(file).completeBaseName();
        const QString why =
            pictureDifference(picture, path, QStringLiteral(TORVELIN_CASES_OUTPUT), stem);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void cleanup() {
        m_windows.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    // What a failing case reports: the first cell of the table that differs, by its column's
    // title and row, and for a picture a single changed pixel, with both pictures written.
    void failuresSayWhereTheyAre() {
        const QByteArray expected = "\xEF\xBB\xBFNr;Markierung;Vorschub\r\n1;50;50\r\n2;128,5;0";
        QCOMPARE(firstTableDifference("\xEF\xBB\xBFNr;Markierung;Vorschub\r\n1;50;50\r\n2;128,5;1",
                                      expected),
                 QStringLiteral("column \"Vorschub\", row 2 (Nr 2): got \"1\", expected \"0\""));
        QCOMPARE(firstTableDifference("\xEF\xBB\xBFNr;Markierung;Vorschub\r\n1;50;50", expected),
                 QStringLiteral("column \"Nr\", row 2 (Nr 2): got \"(nothing)\", expected \"2\""));

        const QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::black);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("erwartet.png"));
        QVERIFY(picture.save(path));
        const QString out = QDir(dir.path()).filePath(QStringLiteral("unterschiede"));
        QCOMPARE(pictureDifference(picture, path, out, QStringLiteral("fall")), QString());
        QVERIFY(!QDir(out).exists());
        const QImage same = picture;

        picture.setPixel(17, 9, qRgb(255, 255, 255));
        const QString why = pictureDifference(picture, path, out, QStringLiteral("fall"));
        QVERIFY2(why.startsWith(u"1 pixels differ") && why.contains(u"x 17..17, y 9..9"),
                 qPrintable(why));
        const QString actual = QDir(out).filePath(QStringLiteral("fall-ist.png"));
        const QString diff = QDir(out).filePath(QStringLiteral("fall-unterschied.png"));
        QVERIFY2(why.contains(actual) && why.contains(diff), qPrintable(why));
        QCOMPARE(QImage(actual).convertToFormat(QImage::Format_RGB32), picture);
        const QImage marked = QImage(diff).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(marked.pixel(17, 9), qRgb(255, 0, 0));
        QVERIFY(marked.pixel(16, 9) != qRgb(255, 0, 0));

        // Once the pictures agree again, those of the failure go.
        QCOMPARE(pictureDifference(same, path, out, QStringLiteral("fall")), QString());
        QVERIFY(!QFile::exists(actual) && !QFile::exists(diff));
    }

    void workedCase_data() {
        QTest::addColumn<QString>("folder");
        const QDir root(QStringLiteral(TORVELIN_CASES_DIR));
        const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY2(!names.isEmpty(), qPrintable(QStringLiteral("no cases in ") + root.path()));
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << root.filePath(name);
    }
    void workedCase() {
        QFETCH(QString, folder);
        const QDir dir(folder);
        QVERIFY2(
            !fileBytes(dir.filePath(QStringLiteral("README"))).trimmed().isEmpty(),
            qPrintable(QStringLiteral("%1 has no README line saying what it shows").arg(folder)));
        QString why;
        const std::optional<Options> options =
            readOptions(dir.filePath(QStringLiteral("optionen.txt")), &why);
        QVERIFY2(options, qPrintable(why));

        QVERIFY(m_db.make());
        const QString machine = options->value(QStringLiteral("maschine"));
        if (!machine.isEmpty()) storeMachine(*options);
        if (QTest::currentTestFailed()) return;
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        m_windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(&erfass()));
        erfass().activateWindow();

        // The tube data and options first, as the tabs stand from left to right.
        typeOnTab(1, "r", options->value(QStringLiteral("radius")));
        typeOnTab(1, "d", options->value(QStringLiteral("durchmesser")));
        typeOnTab(1, "msp", options->value(QStringLiteral("streckung"), QStringLiteral("0")));
        if (options->yes(QStringLiteral("rechts"))) tick(1, "Check1");
        if (options->yes(QStringLiteral("gegen_uhrzeigersinn"))) tick(1, "Check2");
        if (const QString material = options->value(QStringLiteral("werkstoff"));
            !material.isEmpty())
            typeOnTab(1, "werkstoff", material);
        if (options->yes(QStringLiteral("absolut"))) tick(0, "absolut");
        enterAndCompute(options->value(QStringLiteral("eingabe"), QStringLiteral("getippt")),
                        options->yes(QStringLiteral("absolut")),
                        dir.filePath(QStringLiteral("punkte.csv")));
        if (QTest::currentTestFailed()) return;

        if (const QString job = options->value(QStringLiteral("auftrag")); !job.isEmpty()) {
            saveAndOpenAgain(job);
            if (QTest::currentTestFailed()) return;
        }

        action("menuAnsicht")->trigger();
        QVERIFY(m_windows->view() && m_windows->view()->isVisible());
        if (!machine.isEmpty()) {
            chooseMachine(machine);
            if (QTest::currentTestFailed()) return;
            action("menuAnsicht")->trigger(); // the whole tube again, with the machine drawn
        }
        const QImage view = m_windows->view()->Picture1()->grab().toImage();
        QImage stepped;
        if (const QString bend = options->value(QStringLiteral("schritt")); !bend.isEmpty()) {
            QVERIFY(m_windows->stepper());
            support::typeInto(m_windows->stepper()->bno(), bend);
            QCOMPARE(m_windows->bendInput().zaehler, bend);
            stepped = m_windows->view()->Picture1()->grab().toImage();
        }

        const QTemporaryDir out;
        const QString csv = QDir(out.path()).filePath(QStringLiteral("tabelle.csv"));
        m_dialogs->files.enqueue(csv);
        action("actBiegetabelleExportieren")->trigger();
        const QByteArray table = fileBytes(csv);
        QVERIFY2(!table.isEmpty(), "the bending table was not exported");

        action("menuDruck")->trigger();
        QVERIFY2(m_windows->worksheet(), "\"Druck\" showed no worksheet");
        report::Layout sheet = m_windows->worksheet()->layout();
        const QString today =
            num::userLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        const QString printDay = num::userLocale().toString(kPrintDay, QLocale::ShortFormat);
        for (report::Item& item : sheet.items)
            item.text.replace(today, printDay);
        const QString pdf = QDir(out.path()).filePath(QStringLiteral("arbeitsblatt.pdf"));
        QVERIFY2(report::writePdf(sheet, pdf, QStringLiteral("Arbeitsblatt"), why),
                 qPrintable(why));
        const QImage page = firstPage(pdf, &why);
        QVERIFY2(!page.isNull(), qPrintable(why));
        // Sums of increments carry binary noise; the sheet shows the value without it
        // ("0", not "-2,2210854715202E-14"), or its columns run into each other.
        const QString printed = support::pdfText(pdf);
        QVERIFY2(!printed.isEmpty(), "pdftotext read nothing from the worksheet");
        const QRegularExpression noise(QStringLiteral(R"(\d,\d{11,}|E-(1[1-9]|[2-9]\d|\d{3}))"));
        const QRegularExpressionMatch noisy = noise.match(printed);
        QVERIFY2(!noisy.hasMatch(),
                 qPrintable(QStringLiteral("the worksheet prints noise: ") + noisy.captured()));
        QVERIFY2(m_dialogs->told().isEmpty() && m_dialogs->unexpected() == 0,
                 qPrintable(m_dialogs->told().join(u'|')));

        checkTable(folder, table);
        checkPicture(folder, QStringLiteral("ansicht.png"), view);
        checkPicture(folder, QStringLiteral("arbeitsblatt.png"), page);
        if (!stepped.isNull()) checkPicture(folder, QStringLiteral("schritt.png"), stepped);

        // The command line computes the same table from the same file.
        if (options->value(QStringLiteral("eingabe")) == QLatin1String("ybc")) return;
        const QByteArray lineTable =
            commandLineTable(*options, dir.filePath(QStringLiteral("punkte.csv")), &why);
        QVERIFY2(!lineTable.isEmpty(), qPrintable(why));
        QVERIFY2(lineTable == table,
                 qPrintable(QStringLiteral("the command line's table is not the window's: ") +
                            firstTableDifference(lineTable, table)));
    }
};

QTEST_MAIN(TstCases)
#include "tst_cases.moc"
