// The program's commands without a window: arguments read, the job document run, files written.
#include "app/CommandLine.h"

#include "app/Modules.h"
#include "bend/CentreLine.h"
#include "bend/ComputedTable.h"
#include "bend/CoordinateEntry.h"
#include "bend/JobDocument.h"
#include "bend/PointsText.h"
#include "bend/ProgramLock.h"
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/StoreCheck.h"
#include "bend/StoreStatus.h"
#include "bend/TableExport.h"
#include "bend/TubeLimits.h"
#include "exchange/StepFaces.h"
#include "exchange/StepTube.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/Parallel.h"
#include "platform/ProgramTitle.h"
#include "platform/QuotedText.h"
#include "platform/SafeFile.h"
#include "workshop/CorrectionStore.h"
#include "workshop/DataPlaces.h"
#include "workshop/JobStore.h"
#include "workshop/Jobs.h"
#include "workshop/Machines.h"
#include "workshop/SpringbackStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>

#ifndef TORVELIN_VERSION
// Used only when the build sets no version of its own; --version then prints "unbekannt" after the
// program's title.
#define TORVELIN_VERSION "unbekannt"
#endif

namespace app {

namespace {

WorksheetWriter g_worksheetWriter = nullptr;

const QString kHelp = QString::fromUtf8(
    "Aufruf:\n"
    "  torvelin                      startet das Programm mit seinen Fenstern\n"
    "  torvelin berechnen PUNKTE --radius R --durchmesser D [Optionen] [-o TABELLE.csv]\n"
    "  torvelin berechnen PUNKTE... | ORDNER... [Optionen] -o ORDNER\n"
    "      liest die Punkte (Tabelle .csv/.txt oder STEP-Modell .step/.stp), berechnet die\n"
    "      Biegetabelle wie „berechnen“ und schreibt sie als CSV wie „Biegetabelle\n"
    "      exportieren...“; ohne -o auf die Standardausgabe. Mehrere Dateien (oder ein\n"
    "      Ordner mit ihnen) gehen in einem Lauf je als ORDNER/NAME.csv in den Ordner von -o,\n"
    "      eine Zeile je Datei auf der Standardfehlerausgabe; eine fehlerhafte Datei hält\n"
    "      die anderen nicht auf (Rückgabewert dann 1, die Meldung nennt sie). Mit\n"
    "      --maschine NAME --werkstoff W hat die Tabelle zuletzt die Spalte „Maschine“, den\n"
    "      an der Maschine einzustellenden Winkel, wenn die Maschine für den Werkstoff\n"
    "      Rückfederungspunkte hat.\n"
    "  torvelin arbeitsblatt AUFTRAG -o DATEI.pdf [--maschine NAME] [--datenbank DATEI]\n"
    "      das Arbeitsblatt eines gespeicherten Auftrags als PDF, wie unter „Druck“; mit\n"
    "      --maschine gegen diese Maschine geprüft, wie nach ihrem „OK“ in der 3-D Ansicht;\n"
    "      ohne --maschine gegen die zuletzt mit „OK“ gewählte Maschine, wie im Fenster.\n"
    "  torvelin auftrag speichern NAME --aus PUNKTE --radius R --durchmesser D [Optionen]\n"
    "      [--datenbank DATEI]\n"
    "      berechnet die Biegetabelle der Punkte und speichert sie als Auftrag NAME; einen\n"
    "      vorhandenen Auftrag überschreibt der Befehl nicht.\n"
    "  torvelin auftraege [--datenbank DATEI]\n"
    "      listet die gespeicherten Aufträge, einen je Zeile.\n"
    "\n"
    "Optionen:\n"
    "  --radius R              Biegeradius in mm (bei STEP-Modellen aus dem Modell)\n"
    "  --durchmesser D         Rohrdurchmesser in mm (bei STEP-Modellen aus dem Modell)\n"
    "  --streckung S           Materialstreckung in Prozent (ohne Angabe 0)\n"
    "  --rechts                Biegerichtung rechts\n"
    "  --gegen-uhrzeigersinn   Verdrehwinkel gegen Uhrzeigersinn\n"
    "  --absolut               die Punkte sind Absolutwerte (sonst Inkrementalwerte)\n"
    "  --tausenderpunkt        ein Punkt in Zahlen trennt Tausender („1.500“ = 1500)\n"
    "  --dezimalpunkt          ein Punkt in Zahlen ist das Dezimalzeichen („1.500“ = 1,5)\n"
    "  --maschine NAME         die Maschine, gegen die das Arbeitsblatt Kollisionen prüft,\n"
    "                          bei „berechnen“ die Maschine der Rückfederung\n"
    "  --werkstoff W           der Werkstoff des Rohrs, für die Rückfederung der Maschine\n"
    "  --datenbank DATEI       die Datenbank; ohne Angabe Torvelin.mdb im Programmordner,\n"
    "                          wenn er beschreibbar ist, sonst in ~/.local/share/Torvelin\n"
    "  -o DATEI                die Ausgabedatei\n"
    "  --help                  diese Hilfe\n"
    "  --version               die Version des Programms\n"
    "\n"
    "Zahlen in Optionen mit Komma oder Punkt: 1,5 oder 1.5.\n"
    "Rückgabewerte: 0 erledigt, 1 fehlerhafte Eingabe, 2 die Datenbank oder eine Datei\n"
    "konnte nicht geschrieben werden (dann ist nichts halb geschrieben), 3 ein Teil des\n"
    "Programms (die Fenster, das Arbeitsblatt) ist nicht installiert.\n");

// Options that take a value, and those that stand alone.
const QStringList kValueOptions{
    QStringLiteral("--radius"),    QStringLiteral("--durchmesser"), QStringLiteral("--streckung"),
    QStringLiteral("--datenbank"), QStringLiteral("--aus"),         QStringLiteral("-o"),
    QStringLiteral("--maschine"),  QStringLiteral("--werkstoff"),
};
// A flag takes no value: "--rechts=1" is refused by split() as an option that does not exist.
const QStringList kFlags{
    QStringLiteral("--rechts"),
    QStringLiteral("--gegen-uhrzeigersinn"),
    QStringLiteral("--absolut"),
    QStringLiteral("--tausenderpunkt"),
    QStringLiteral("--dezimalpunkt"),
    QStringLiteral("--help"),
    QStringLiteral("-h"),
    QStringLiteral("--version"),
};

struct Failure {
    int code = kBadInput;
    QString message;      // German, and says what to do
    QString details = {}; // the database's own words, on a line of their own after it
};

// A path or name as the user gave it, whole: a script's log must show which one was meant.
// Control characters still show as escapes.
QString quoted(const QString& text) {
    return QString::fromUtf8("„%1“").arg(
        text::quotable(text, std::numeric_limits<qsizetype>::max()));
}

// Text read from a file, which may be of any length: cut as the windows cut it.
QString quotedFromFile(const QString& text) {
    return QString::fromUtf8("„%1“").arg(text::quotable(text));
}

// For messages only; files are opened with the path as it was given.
QString shownPath(const QString& path) {
    return quoted(QDir::toNativeSeparators(path));
}

// The arguments split into words and options; a repeated option keeps its last value.
struct Arguments {
    // In the order typed, the command itself first: words[0] is "berechnen" and words[1] its
    // points file.
    QStringList words;
    // Keyed by the option's full spelling with its dashes, such as "--radius" or "-o".
    std::map<QString, QString> values;
    QStringList flags;

    // Compares the exact spelling, so "-h" and "--help" have to be asked for separately.
    bool has(const QString& flag) const { return flags.contains(flag); }
    // Nothing means the option was not given. "--aus=" is given with an empty text, which is a
    // different answer.
    std::optional<QString> value(const QString& option) const {
        const auto it = values.find(option);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// Walks the arguments once and stops at the first one it cannot place, leaving in `parsed` what
// came before it. "berechnen p.csv --radius=40 -o t.csv" gives the words "berechnen" and "p.csv"
// and the values 40 for "--radius" and "t.csv" for "-o". Whether an option suits the command is
// not examined here.
std::optional<Failure> split(const QStringList& arguments, Arguments& parsed) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A lone "-" counts as a word, and so does an empty argument; anything else that begins
        // with a dash must be a known option.
        if (!a.startsWith(QLatin1Char('-')) || a == QStringLiteral("-")) {
            parsed.words << a;
            continue;
        }
        QString name = a;
        std::optional<QString> value;
        const qsizetype equals = a.indexOf(QLatin1Char('='));
        // Only long options may carry their value after "=": "-o=t.csv" keeps its whole text as
        // the name and is refused. The cut is at the first "=", so the value may contain further
        // ones. For "--radius=40" `equals` is 8, the name is the first 8 characters and the value
        // is "40".
        if (a.startsWith(QStringLiteral("--")) && equals > 0) {
            name = a.left(equals);
            value = a.mid(equals + 1);
        }
        if (kFlags.contains(name) && !value) {
            parsed.flags << name;
        } else if (kValueOptions.contains(name)) {
            if (!value) {
                if (i + 1 >= arguments.size())
                    return Failure{kBadInput,
                                   QStringLiteral("Nach %1 fehlt der Wert.").arg(quoted(name))};
                // The next argument is taken whatever it looks like, and ++i keeps the loop from
                // reading it again. In "--radius --rechts" the text "--rechts" therefore becomes
                // the radius, which optionNumber() later refuses as no number.
                value = arguments[++i];
            }
            parsed.values[name] = *value;
        } else {
            // Quotes the argument as typed, including a value after "=", so the user finds it
            // again in the script.
            return Failure{kBadInput, QStringLiteral("Die Option %1 gibt es nicht (Hilfe: "
                                                     "torvelin --help).")
                                          .arg(quoted(a))};
        }
    }
    return std::nullopt;
}

// A length or percentage from an option: the German comma or the point before the decimals,
// no thousands separators. Read by the number check of the windows' fields once the one
// separator is the user's decimal point, so "5O" is refused alike.
std::optional<double> optionNumber(const QString& text) {
    QString plain = text.trimmed();
    if (plain.count(QLatin1Char(',')) + plain.count(QLatin1Char('.')) > 1) return std::nullopt;
    const QChar point = QLatin1Char(num::decimalPoint(num::userLocale()));
    plain.replace(QLatin1Char(','), point).replace(QLatin1Char('.'), point);
    if (plain.isEmpty() || num::isNotANumber(plain)) return std::nullopt;
    return num::fromText(plain);
}

// The tube data of the options, each as the text the main window's field would hold.
struct TubeOptions {
    // Left empty when the option is absent, which storePoints() must be able to tell from "0": for
    // a model an empty field lets the model's value stand.
    std::optional<QString> radius, diameter, stretch;
    bool bendRight = false, twistCcw = false, absolut = false;
    // Empty when neither point option is given; readPoints() then has to be ready for numbers that
    // can be read two ways.
    std::optional<bend::NumberStyle> style;
};

std::optional<Failure> tubeOptions(const Arguments& args, TubeOptions& tube) {
    const std::pair<const char*, std::optional<QString> TubeOptions::*> fields[] = {
        {"--radius", &TubeOptions::radius},
        {"--durchmesser", &TubeOptions::diameter},
        {"--streckung", &TubeOptions::stretch},
    };
    for (const auto& [option, field] : fields) {
        const std::optional<QString> text = args.value(QLatin1String(option));
        if (!text) continue;
        const std::optional<double> value = optionNumber(*text);
        if (!value)
            return Failure{kBadInput, num::notANumberText(QLatin1String(option), *text) +
                                          QStringLiteral(" Erwartet wird etwa 40 oder 1,5.")};
        tube.*field = num::toText(*value);
    }
    tube.bendRight = args.has(QStringLiteral("--rechts"));
    tube.twistCcw = args.has(QStringLiteral("--gegen-uhrzeigersinn"));
    tube.absolut = args.has(QStringLiteral("--absolut"));
    const bool thousands = args.has(QStringLiteral("--tausenderpunkt"));
    const bool decimals = args.has(QStringLiteral("--dezimalpunkt"));
    if (thousands && decimals)
        return Failure{kBadInput, QStringLiteral("--tausenderpunkt und --dezimalpunkt schließen "
                                                 "einander aus.")};
    if (thousands) tube.style = bend::NumberStyle::DecimalComma;
    if (decimals) tube.style = bend::NumberStyle::DecimalPoint;
    return std::nullopt;
}

// Decides by the last suffix alone, in either case: "rohr.STP" is a model, "rohr.stp.csv" a table.
// The content is not looked at.
bool isStepFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("step") || suffix == QStringLiteral("stp");
}

// The points of a file before any database is touched: a point table, or a STEP model's
// centre line with its bend radius and diameter.
struct Points {
    // Says which members are filled: `lines` when false; `centreLine`, `modelRadius` and
    // `modelDiameter` when true. storePoints() branches on it.
    bool fromModel = false;
    std::vector<bend::PointLine> lines;   // a point table
    std::vector<bend::Point3> centreLine; // a STEP model
    // Empty when the model yields no bend radius, as for a straight tube.
    std::optional<double> modelRadius;
    double modelDiameter = 0;
};

std::optional<Failure> readPointsOnly(const QString& path, const TubeOptions& tube,
                                      Points& points) {
    const QString where = QDir::toNativeSeparators(path) + QStringLiteral(": ");
    if (isStepFile(path)) {
        const QString problem = exchange::fileProblem(path);
        if (!problem.isEmpty()) return Failure{kBadInput, where + problem};
        const exchange::TubeImport read = exchange::importStepTube(path);
        if (!read.tube)
            return Failure{kBadInput, where +
                                          QStringLiteral("Das STEP-Modell kann nicht übernommen "
                                                         "werden: ") +
                                          read.error};
        points.fromModel = true;
        points.centreLine = read.tube->points;
        points.modelRadius = read.tube->bendRadius;
        points.modelDiameter = read.tube->diameter;
        return std::nullopt;
    }
    if (!tube.radius || !tube.diameter)
        return Failure{kBadInput, QStringLiteral("Für eine Punkttabelle fehlen --radius und "
                                                 "--durchmesser (in mm).")};
    const bend::PointsRead read =
        bend::readPointsFile(path, bend::gridPointTitles(tube.absolut), tube.style);
    if (read.ambiguous) {
        const bend::AmbiguousNumber& n = *read.ambiguous;
        return Failure{kBadInput,
                       where + QStringLiteral("Zeile %1: %2 lässt sich zweifach lesen, als %3 "
                                              "(Punkt als Tausendertrennzeichen) oder als %4 "
                                              "(Punkt als Dezimalzeichen). Geben Sie "
                                              "--tausenderpunkt oder --dezimalpunkt an; die "
                                              "Angabe gilt für alle Zahlen der Datei.")
                                   .arg(n.line)
                                   .arg(quotedFromFile(n.text), num::toText(n.thousands),
                                        num::toText(n.decimals))};
    }
    if (!read.ok()) return Failure{kBadInput, where + read.error};
    points.lines = read.points;
    return std::nullopt;
}

// The points of a file and the tube data they are bent with, refused before any database
// is touched.
std::optional<Failure> readPoints(const QString& path, const TubeOptions& tube, Points& points) {
    if (auto f = readPointsOnly(path, tube, points)) return f;
    // Tube data no tube can have are refused before anything is stored, as "&berechnen" in
    // the main window refuses them, with the same words.
    const std::optional<double> modelRadius = points.fromModel ? points.modelRadius : std::nullopt;
    const std::optional<double> modelDiameter =
        points.fromModel ? std::optional<double>(points.modelDiameter) : std::nullopt;
    const auto optionValue = [](const std::optional<QString>& text) {
        return text ? num::fromText(*text) : std::nullopt;
    };
    const std::optional<double> radius = tube.radius ? optionValue(tube.radius) : modelRadius;
    const std::optional<double> diameter =
        tube.diameter ? optionValue(tube.diameter) : modelDiameter;
    if (const std::optional<QString> problem = bend::tubeDataProblem(
            radius, diameter, tube.stretch ? optionValue(tube.stretch) : std::optional(0.0)))
        return Failure{kBadInput, *problem};
    return std::nullopt;
}

// The points as rows of the job's working table, with the tube data and options, as paste or
// the STEP import and the fields of the main window leave them.
std::optional<Failure> storePoints(bend::JobDocument& job, const Points& points,
                                   const TubeOptions& tube) {
    const Failure notStored{kNotWritten, QStringLiteral("Die Punkte konnten nicht in die "
                                                        "Arbeitstabelle geschrieben werden.")};
    job.setBendRight(tube.bendRight);
    job.setTwistCcw(tube.twistCcw);
    if (points.fromModel) {
        if (job.takeCentreLine(points.centreLine, points.modelRadius, points.modelDiameter) !=
            bend::StoreResult::Stored)
            return notStored;
        // What the options name wins over what the model says.
        job.setTubeData(tube.radius.value_or(job.radiusText()),
                        tube.diameter.value_or(job.diameterText()),
                        tube.stretch.value_or(job.stretchText()));
        return std::nullopt;
    }
    job.setAbsolut(tube.absolut);
    job.setTubeData(*tube.radius, *tube.diameter, tube.stretch.value_or(QStringLiteral("0")));
    if (const std::optional<double> twice = bend::repeatedNumber(points.lines))
        return Failure{kBadInput, bend::repeatedNumberText(*twice)};
    db::Error error;
    if (!job.appendPoints(points.lines, error)) {
        Failure failure = notStored;
        failure.details = bend::driverDetails(error);
        return failure;
    }
    return std::nullopt;
}

// Beside a program whose folder the user may write, else in the user's data folder.
QString defaultDatabase(const QString& programFolder) {
    return workshop::dataPlaces(programFolder).databaseFile;
}

// For the commands that work on stored jobs. berechnen computes in a scratch file and does not ask
// for this option.
QString databaseOption(const Arguments& args, const QString& programFolder) {
    return args.value(QStringLiteral("--datenbank")).value_or(defaultDatabase(programFolder));
}

// A file that a command only reads: it must be there and be a database; nothing is written.
std::optional<Failure> openForReading(db::Database& database, const QString& path) {
    // Tested first so that a mistyped path gets its own message and not the one about a file that
    // is no database of this program.
    if (!QFileInfo(path).isFile())
        return Failure{kBadInput,
                       QStringLiteral("Die Datenbank %1 gibt es nicht.").arg(shownPath(path))};
    if (!database.open(path, db::Database::OpenMode::ExistingOnly) || !database.isValidDatabase())
        return Failure{kBadInput, QStringLiteral("Die Datei %1 ist keine Datenbank dieses "
                                                 "Programms.")
                                      .arg(shownPath(path))};
    return std::nullopt;
}

// Where the jobs of the database at `path` are kept: the settings file beside it decides, as
// it does for the windows. `jobs` is then the file's connection or the server's, opened.
struct JobStore {
    db::Location where;
    std::unique_ptr<store::JobStore> store;
    // Points at the caller's file database or at this object's own `server`. A copied or moved
    // JobStore would still point into the old one, so it is filled in place by openJobStore() and
    // has to stay where it is; the file database must outlive it.
    db::Database* jobs = nullptr;
};

std::optional<Failure> openJobStore(const QString& path, db::Database& file, JobStore& jobs) {
    const workshop::JobStoreSetting setting =
        workshop::readJobStoreSetting(workshop::settingsFileFor(path));
    jobs.where = workshop::jobStoreLocation(setting, file.path());
    jobs.store = store::JobStore::forStation(jobs.where, file);
    jobs.jobs = &jobs.store->database();
    if (!jobs.jobs->isOpen() || !jobs.store->prepare(workshop::storeTables()))
        return Failure{kNotWritten,
                       bend::failureReason(jobs.jobs->lastError()) + QStringLiteral(". ") +
                           bend::failureAdvice(jobs.jobs->lastError()),
                       bend::driverDetails(jobs.jobs->lastError())};
    return std::nullopt;
}

class Command {
  public:
    Command(const Arguments& args, const QString& programFolder, QIODevice& out, QIODevice& err)
        : m_args(args), m_programFolder(programFolder), m_out(out), m_err(err) {}

    std::optional<Failure> berechnen();
    std::optional<Failure> berechnenMany(const QStringList& inputs, const QString& folder);
    std::optional<Failure> arbeitsblatt();
    std::optional<Failure> auftragSpeichern();
    std::optional<Failure> auftraege();

  private:
    // The count includes the command's own words: 1 for "auftraege", 2 for "berechnen PUNKTE", 3
    // for "auftrag speichern NAME". Passing it is what allows the methods to index m_args.words
    // without a range check.
    std::optional<Failure> onlyWords(qsizetype count, const QString& usage) const {
        if (m_args.words.size() == count) return std::nullopt;
        return Failure{kBadInput, QStringLiteral("Aufruf: %1").arg(usage)};
    }
    void print(const QString& line) { m_out.write((line + QLatin1Char('\n')).toUtf8()); }

    void tell(const QString& line) {
        m_err.write((QStringLiteral("torvelin: ") + line + QLatin1Char('\n')).toUtf8());
    }
    // The springback points of --maschine for --werkstoff and the machine's limits from the job
    // store; none without --maschine, and a line on standard error when the machine has no
    // points for the material.
    std::optional<Failure> springback(std::vector<bend::SpringbackPoint>& points,
                                      bend::MachineLimits& limits);
    // Every bend that breaks a limit, a line each on standard error.
    void tellLimits(db::Cursor& rows, const bend::MachineLimits& limits, const QString& tube);
    void tellLimits(const std::vector<bend::TableRow>& rows, const bend::MachineLimits& limits,
                    const QString& tube);

    const Arguments& m_args;
    QString m_programFolder;
    QIODevice& m_out;
    QIODevice& m_err;
};

// The files of the command's list: a folder stands for its point tables and STEP models, in
// the order of their names. Nothing when none is a folder and there is just one.
QStringList inputFiles(const QStringList& named, bool& many) {
    QStringList files;
    many = named.size() > 1;
    for (const QString& name : named) {
        if (!QFileInfo(name).isDir()) {
            files << name;
            continue;
        }
        many = true;
        const QDir folder(name);
        for (const QString& entry : folder.entryList(
                 {QStringLiteral("*.csv"), QStringLiteral("*.txt"), QStringLiteral("*.step"),
                  QStringLiteral("*.stp"), QStringLiteral("*.CSV"), QStringLiteral("*.TXT"),
                  QStringLiteral("*.STEP"), QStringLiteral("*.STP")},
                 QDir::Files | QDir::Readable, QDir::Name))
            files << folder.filePath(entry);
    }
    return files;
}

// How many unnamed tables may wait for their names together: each holds a file open, and the
// waits for the disk are fewer the more there are; half of what the system allows a process.
size_t filesOpenAtOnce() {
    rlimit limit{};
    const rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 256;
    return std::clamp<size_t>(soft == RLIM_INFINITY ? 4096 : size_t(soft) / 2, 16, 4096);
}

// One tube's bending table from its file: the table "&berechnen" leaves in a working table that
// held just these points with this tube data, which storePoints() would give it. Nothing
// outlasts the command, so no table is kept for it: the rows are computed in memory, each value
// as the table would give it back, and the export's bytes are the same.
std::optional<Failure> computeTube(const QString& path, const TubeOptions& tube,
                                   std::vector<bend::TableRow>& table) {
    Points points;
    if (auto f = readPoints(path, tube, points)) return f;
    bend::JobValues job;
    job.bendRight = tube.bendRight;
    job.twistCcw = tube.twistCcw;
    std::vector<bend::FreshRow> rows;
    const QString zero = QStringLiteral("0");
    if (points.fromModel) {
        rows = bend::freshRows(bend::centreLineRows(points.centreLine));
        if (rows.empty())
            return Failure{kBadInput, QDir::toNativeSeparators(path) +
                                          QStringLiteral(": Das STEP-Modell hat keine "
                                                         "Strecke, die sich biegen ließe.")};
        // The model's tube data as the fields would show them; what the options name wins.
        job.absolut = true;
        job.r = num::fromText(
            tube.radius.value_or(points.modelRadius ? num::toText(*points.modelRadius) : zero));
        job.d = num::fromText(tube.diameter.value_or(num::toText(points.modelDiameter)));
    } else {
        if (const std::optional<double> twice = bend::repeatedNumber(points.lines))
            return Failure{kBadInput, bend::repeatedNumberText(*twice)};
        std::array<double, 3> running{0, 0, 0};
        rows =
            bend::freshRows(bend::enteredPoints(points.lines, tube.absolut, std::nullopt, running));
        job.absolut = tube.absolut;
        job.r = num::fromText(*tube.radius);
        job.d = num::fromText(*tube.diameter);
    }
    job.s = num::fromText(tube.stretch.value_or(zero));
    table = bend::computedTable(std::move(rows), job);
    return std::nullopt;
}

void Command::tellLimits(db::Cursor& rows, const bend::MachineLimits& limits, const QString& tube) {
    if (limits.any()) tellLimits(bend::readTableRows(rows), limits, tube);
}

void Command::tellLimits(const std::vector<bend::TableRow>& rows, const bend::MachineLimits& limits,
                         const QString& tube) {
    if (!limits.any()) return;
    for (const auto& mark : bend::limitMarks(rows, limits))
        for (const QString& reason : mark.reason.split(QLatin1Char('\n')))
            tell(tube + QStringLiteral("Biegung %1: %2").arg(mark.nr, reason));
}

std::optional<Failure> Command::springback(std::vector<bend::SpringbackPoint>& points,
                                           bend::MachineLimits& limits) {
    const std::optional<QString> machine = m_args.value(QStringLiteral("--maschine"));
    const std::optional<QString> material = m_args.value(QStringLiteral("--werkstoff"));
    if (!machine && !material) return std::nullopt;
    if (!machine || (material && material->trimmed().isEmpty()))
        return Failure{kBadInput, QStringLiteral("Die Rückfederung braucht beides: die Maschine "
                                                 "mit --maschine und den Werkstoff mit "
                                                 "--werkstoff.")};
    const QString path = databaseOption(m_args, m_programFolder);
    db::Database database;
    if (auto f = openForReading(database, path)) return f;
    JobStore store;
    if (auto f = openJobStore(path, database, store)) return f;
    const std::optional<bend::MachineLimits> found = workshop::machineLimits(*store.jobs, *machine);
    if (!found)
        return Failure{kBadInput,
                       QStringLiteral("Eine Maschine %1 gibt es nicht.").arg(quoted(*machine))};
    limits = *found;
    if (!material) return std::nullopt;
    points = workshop::springbackPoints(*store.jobs, *machine, *material);
    if (points.empty())
        tell(QStringLiteral("Die Maschine %1 hat für den Werkstoff %2 keine Rückfederungspunkte; "
                            "die Tabelle hat keine Spalte „Maschine“.")
                 .arg(quoted(*machine), quoted(material->trimmed())));
    return std::nullopt;
}

std::optional<Failure> Command::berechnen() {
    if (m_args.words.size() < 2)
        return Failure{kBadInput, QStringLiteral("Aufruf: torvelin berechnen PUNKTE... --radius R "
                                                 "--durchmesser D [Optionen] [-o TABELLE.csv | "
                                                 "-o ORDNER]")};
    bool many = false;
    const QStringList inputs = inputFiles(m_args.words.mid(1), many);
    if (many) {
        const std::optional<QString> output = m_args.value(QStringLiteral("-o"));
        if (!output)
            return Failure{kBadInput, QStringLiteral("Wohin mit den Tabellen? Geben Sie für "
                                                     "mehrere Dateien einen Ordner mit -o an.")};
        return berechnenMany(inputs, *output);
    }
    TubeOptions tube;
    if (auto f = tubeOptions(m_args, tube)) return f;
    std::vector<bend::SpringbackPoint> law;
    bend::MachineLimits limits;
    if (auto f = springback(law, limits)) return f;
    std::vector<bend::TableRow> table;
    if (auto f = computeTube(m_args.words[1], tube, table)) return f;
    tellLimits(table, limits, {});

    const QByteArray csv = bend::tableCsv(table, num::userLocale(), law);
    const std::optional<QString> output = m_args.value(QStringLiteral("-o"));
    if (!output) {
        if (m_out.write(csv) != csv.size())
            return Failure{kNotWritten, QStringLiteral("Die Biegetabelle konnte nicht "
                                                       "ausgegeben werden.")};
        return std::nullopt;
    }
    QString why;
    if (!files::writeWhole(*output, csv, why))
        return Failure{kNotWritten, QStringLiteral("Die Biegetabelle konnte nicht als %1 "
                                                   "gespeichert werden. %2")
                                        .arg(shownPath(*output), why)};
    return std::nullopt;
}

// Every file computed on its own, each table into `folder` under the file's name with
// .csv; a line per file on standard error. A file that fails does not stop the others.
std::optional<Failure> Command::berechnenMany(const QStringList& inputs, const QString& folder) {
    TubeOptions tube;
    if (auto f = tubeOptions(m_args, tube)) return f;
    std::vector<bend::SpringbackPoint> law;
    bend::MachineLimits limits;
    if (auto f = springback(law, limits)) return f;
    if (inputs.isEmpty())
        return Failure{kBadInput, QStringLiteral("In den genannten Ordnern liegen keine "
                                                 "Punkttabellen (.csv, .txt) oder STEP-Modelle.")};
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        return Failure{kBadInput, QStringLiteral("%1 ist kein Ordner; für mehrere Dateien nennt "
                                                 "-o den Ordner der Tabellen.")
                                      .arg(shownPath(folder))};
    if (!QDir().mkpath(folder))
        return Failure{kNotWritten, QStringLiteral("Den Ordner %1 kann das Programm nicht "
                                                   "anlegen.")
                                        .arg(shownPath(folder))};

    // Each file's line waits until its table is in place (or known to have failed), so the
    // lines come in the order of the files.
    struct Line {
        QString input;
        std::optional<Failure> failure;
        int rows = 0; // with a table written
    };
    std::vector<Line> lines;
    files::WholeFiles files;
    QStringList failed;
    int worst = kDone;
    std::map<QString, QString> taken; // table file -> the input that gave it
    const auto putInPlace = [&] {
        const std::vector<files::WholeFiles::Outcome> outcomes = files.commit();
        size_t next = 0;
        for (Line& line : lines) {
            const QString input = QDir::toNativeSeparators(line.input);
            if (!line.failure) {
                const files::WholeFiles::Outcome& outcome = outcomes[next++];
                if (outcome.why.isEmpty()) {
                    tell(QStringLiteral("%1: %2 Punkte berechnet, Tabelle %3")
                             .arg(input)
                             .arg(line.rows)
                             .arg(shownPath(outcome.path)));
                    continue;
                }
                line.failure = Failure{kNotWritten, QStringLiteral("Die Tabelle %1 wurde nicht "
                                                                   "gespeichert. %2")
                                                        .arg(shownPath(outcome.path), outcome.why)};
            }
            const QString& message = line.failure->message;
            tell(message.startsWith(input) ? message : input + QStringLiteral(": ") + message);
            failed << input;
            worst = std::max(worst, line.failure->code);
        }
        lines.clear();
    };
    // A share of the files at a time: their tables computed by a few threads at once, then
    // written, brought onto the disk together and named, and their lines told.
    const size_t share = filesOpenAtOnce();
    for (qsizetype start = 0; start < inputs.size(); start += qsizetype(share)) {
        const QStringList some = inputs.mid(start, qsizetype(share));
        struct Computed {
            bool done = false;
            std::optional<Failure> failure;
            std::vector<bend::TableRow> rows;
            QByteArray csv;
        };
        std::vector<Computed> computed(size_t(some.size()));
        const auto compute = [&](size_t i) {
            Computed& c = computed[i];
            c.failure = computeTube(some[qsizetype(i)], tube, c.rows);
            if (!c.failure) c.csv = bend::tableCsv(c.rows, num::userLocale(), law);
            c.done = true;
        };
        // A STEP model goes through the module loaded for it, one at a time, below.
        par::forEachIndex(
            computed.size(),
            [&](size_t i) {
                if (!isStepFile(some[qsizetype(i)])) compute(i);
            },
            16);
        for (size_t i = 0; i < computed.size(); ++i) {
            const QString& input = some[qsizetype(i)];
            const QString table =
                QDir(folder).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".csv"));
            const QString key = QFileInfo(table).absoluteFilePath();
            if (const auto it = taken.find(key); it != taken.end()) {
                lines.push_back(
                    {input,
                     Failure{kBadInput, QStringLiteral("Die Tabelle %1 käme schon aus %2; "
                                                       "die Datei wird übersprungen.")
                                            .arg(shownPath(table), shownPath(it->second))},
                     0});
                continue;
            }
            Computed& c = computed[i];
            if (!c.done) compute(i);
            if (c.failure) {
                lines.push_back({input, c.failure, 0});
                continue;
            }
            taken[key] = input;
            tellLimits(c.rows, limits, QDir::toNativeSeparators(input) + QStringLiteral(": "));
            // Written one after the other: new files in one folder wait for each other in the
            // file system, so threads would only take turns.
            QString why;
            if (!files.add(table, c.csv, why)) {
                lines.push_back({input,
                                 Failure{kNotWritten, QStringLiteral("Die Tabelle %1 wurde nicht "
                                                                     "gespeichert. %2")
                                                          .arg(shownPath(table), why)},
                                 0});
                continue;
            }
            lines.push_back({input, std::nullopt, int(c.rows.size())});
        }
        // A wait for the disk for each share keeps the open files within what is allowed.
        putInPlace();
    }
    if (failed.isEmpty()) return std::nullopt;
    return Failure{worst, QStringLiteral("%1 von %2 Dateien nicht berechnet: %3")
                              .arg(failed.size())
                              .arg(inputs.size())
                              .arg(failed.join(QStringLiteral(", ")))};
}

std::optional<Failure> Command::arbeitsblatt() {
    if (auto f = onlyWords(2, QStringLiteral("torvelin arbeitsblatt AUFTRAG -o DATEI.pdf "
                                             "[--maschine NAME] [--datenbank DATEI]")))
        return f;
    const QString name = m_args.words[1];
    const std::optional<QString> output = m_args.value(QStringLiteral("-o"));
    if (!output)
        return Failure{kBadInput, QStringLiteral("Wohin mit dem Arbeitsblatt? Geben Sie die "
                                                 "PDF-Datei mit -o an.")};
    if (!g_worksheetWriter) return Failure{kNoModule, moduleMissingText(kWorksheetModule)};
    if (workshop::refusedByOpen(name))
        return Failure{kBadInput,
                       QStringLiteral("%1 ist kein gespeicherter Auftrag.").arg(quoted(name))};
    const QString path = databaseOption(m_args, m_programFolder);
    db::Database database;
    if (auto f = openForReading(database, path)) return f;
    JobStore store;
    if (auto f = openJobStore(path, database, store)) return f;
    if (!workshop::table_exists(name, *store.jobs))
        return Failure{kBadInput, QStringLiteral("Einen Auftrag %1 gibt es in der Datenbank %2 "
                                                 "nicht.")
                                      .arg(quoted(name), store.store->placeText(shownPath(path)))};

    // As the main window opens the job and then prints it: the tube data of its first row.
    bend::JobDocument job(&database);
    job.keepSteps(false); // no window takes a step back
    job.setJobStore(store.jobs);
    workshop::openJob(name, job);
    if (const std::optional<QString> stale = job.computeIfStale())
        return Failure{kBadInput, *stale};
    if (const QString empty = bend::nothingToPrint(*job.workingView()); !empty.isEmpty())
        return Failure{kBadInput,
                       QStringLiteral("Kein Arbeitsblatt für den Auftrag %1: ").arg(quoted(name)) +
                           empty};
    // The machine as its "OK" in the 3D view would check the job: the same lines under the
    // same bends as "Druck" prints.
    WorksheetOrder order;
    order.job = &job;
    order.machine = m_args.value(QStringLiteral("--maschine"));
    order.machineNamed = order.machine.has_value();
    if (!order.machine) {
        // Without --maschine, the machine this station chose last, as the window checks
        // against it from its start on; one that is gone or no longer a whole box is not
        // taken there either.
        const QString remembered = workshop::readChosenMachine(workshop::settingsFileFor(path));
        const std::optional<workshop::CornerTexts> corners =
            remembered.isEmpty() ? std::nullopt
                                 : workshop::machineCornerTexts(*store.jobs, remembered);
        if (corners && workshop::missingCorners(*corners).isEmpty()) {
            order.machine = remembered;
            order.corners = corners;
        }
    } else {
        order.corners = workshop::machineCornerTexts(*store.jobs, *order.machine);
        if (!order.corners)
            return Failure{
                kBadInput,
                QStringLiteral("Eine Maschine %1 gibt es nicht.").arg(quoted(*order.machine))};
    }
    // Beside each bend the angle to set, when the machine has points for the job's material;
    // under each bend that breaks a limit of the machine, why, and on standard error.
    if (order.machine) {
        order.springback = workshop::springbackPoints(*store.jobs, *order.machine, job.material());
        order.limits = workshop::machineLimits(*store.jobs, *order.machine);
        if (order.limits)
            order.tellLimits = [this, &job, &order] {
                tellLimits(*job.workingView(), *order.limits, {});
            };
    }
    // The feed and twist to set with the job's measured corrections, as the window prints them.
    order.corrections = workshop::jobCorrections(*store.jobs, name);
    order.where = store.where;
    order.output = *output;
    order.title = QStringLiteral("Arbeitsblatt ") + name;
    const WorksheetWritten written = g_worksheetWriter(order);
    switch (written.outcome) {
    case WorksheetWritten::Outcome::Written:
        return std::nullopt;
    case WorksheetWritten::Outcome::NotChecked:
        // Asked to check against a machine that bounds no body, a script is told, not given
        // a sheet without warnings.
        return Failure{kBadInput, QStringLiteral("Keine Kollisionsprüfung: ") + written.why};
    case WorksheetWritten::Outcome::Unreadable:
        return Failure{kBadInput,
                       QStringLiteral("Der Auftrag %1 lässt sich nicht lesen.").arg(quoted(name))};
    case WorksheetWritten::Outcome::NotWritten:
        break;
    }
    return Failure{kNotWritten, QStringLiteral("Das Arbeitsblatt konnte nicht als %1 "
                                               "gespeichert werden. %2")
                                    .arg(shownPath(*output), written.why)};
}

std::optional<Failure> Command::auftragSpeichern() {
    if (auto f = onlyWords(3, QStringLiteral("torvelin auftrag speichern NAME --aus PUNKTE "
                                             "--radius R --durchmesser D [Optionen] "
                                             "[--datenbank DATEI]")))
        return f;
    const QString name = m_args.words[2];
    if (name.isEmpty()) return Failure{kBadInput, QLatin1String(workshop::kEmptyNameMessage)};
    if (workshop::refusedBySave(name))
        return Failure{kBadInput, QStringLiteral("Unter %1 lässt sich kein Auftrag speichern: "
                                                 "der Name ist dem Programm vorbehalten oder "
                                                 "enthält eine eckige Klammer.")
                                      .arg(quoted(name))};
    if (const QString tooLong = workshop::nameLengthRefusal(name); !tooLong.isEmpty())
        return Failure{kBadInput, tooLong};
    const std::optional<QString> source = m_args.value(QStringLiteral("--aus"));
    if (!source)
        return Failure{kBadInput, QStringLiteral("Woher kommen die Punkte? Geben Sie die Datei "
                                                 "mit --aus an.")};
    TubeOptions tube;
    if (auto f = tubeOptions(m_args, tube)) return f;
    Points points;
    if (auto f = readPoints(*source, tube, points)) return f;

    // The same lock as the windows take: a program working on the file empties its working
    // table at its start, and this command fills it.
    const QString path = databaseOption(m_args, m_programFolder);
    // The user's data folder of an installed program is made on its first save, as at the
    // windows' first start.
    if (!m_args.value(QStringLiteral("--datenbank")))
        workshop::makeDataFolders(workshop::dataPlaces(m_programFolder));
    store::ProgramLock lock(path);
    if (lock.take() == store::ProgramLock::Result::HeldByOther) {
        const QString who =
            lock.holder().isEmpty() ? QStringLiteral("einem anderen Programm") : lock.holder();
        return Failure{kNotWritten, QStringLiteral("Die Datenbank %1 wird schon bearbeitet: %2. "
                                                   "Der Auftrag wurde nicht gespeichert.")
                                        .arg(shownPath(path), who)};
    }
    db::Database database;
    const store::Verdict verdict = store::openCheckedDatabase(database, path);
    if (!verdict.usable())
        return Failure{kNotWritten,
                       QStringLiteral("Die Datenbank %1 kann nicht benutzt werden: "
                                      "%2 Der Auftrag wurde nicht gespeichert.")
                           .arg(shownPath(path), verdict.reason),
                       verdict.details};
    JobStore store;
    if (auto f = openJobStore(path, database, store)) return f;
    // A job is never written over; with the lock held no one can make the name meanwhile.
    if (workshop::table_exists(name, *store.jobs))
        return Failure{kBadInput, workshop::nameTakenText(name)};

    bend::JobDocument job(&database);
    job.keepSteps(false); // no window takes a step back
    job.start();
    // "Absolutwerte" and the two direction options are settings of the windows kept in the
    // file; the points of this command must not change them for the user's next start.
    const bend::JobOptions users = job.options();
    std::optional<Failure> failure = storePoints(job, points, tube);
    if (!failure) {
        job.compute_bending_table();
        const workshop::SaveResult saved = workshop::saveJob(name, job, store.where);
        // Another station may have saved the name since the look above: the same answer.
        if (saved.taken)
            failure = Failure{kBadInput, workshop::nameTakenText(name)};
        else if (saved.outcome != workshop::SaveOutcome::Saved)
            failure = Failure{kNotWritten, saved.message, saved.details};
    }
    job.jobView()->moveFirst();
    if (job.absolut() != *users.absolut) job.setAbsolut(*users.absolut);
    job.setBendRight(*users.bendRight);
    job.setTwistCcw(*users.twistCcw);
    if (failure) return failure;
    print(QStringLiteral("Der Auftrag %1 ist gespeichert (%2 Punkte).")
              .arg(quoted(name))
              .arg(job.workingView()->count()));
    return std::nullopt;
}

std::optional<Failure> Command::auftraege() {
    if (auto f = onlyWords(1, QStringLiteral("torvelin auftraege [--datenbank DATEI]"))) return f;
    const QString path = databaseOption(m_args, m_programFolder);
    db::Database database;
    if (auto f = openForReading(database, path)) return f;
    JobStore store;
    if (auto f = openJobStore(path, database, store)) return f;
    // Nothing means the tables could not be listed. An empty list is a valid answer: the command
    // then prints no line and still ends with 0.
    const std::optional<QStringList> tables = workshop::list_tables(*store.jobs);
    if (!tables)
        return Failure{kBadInput, QStringLiteral("Die Aufträge der Datenbank %1 lassen sich "
                                                 "nicht lesen.")
                                      .arg(shownPath(path))};
    for (const QString& job : workshop::jobNames(*tables))
        print(job);
    return std::nullopt;
}

} // namespace

// Splits the arguments on its own because the answer is needed before an application object
// exists, while runCommandLine() runs only after it. Arguments that cannot be split give false;
// runCommandLine() then splits them again and reports the error under a plain application.
bool commandNeedsFonts(const QStringList& arguments) {
    Arguments parsed;
    return !split(arguments, parsed) && !parsed.words.isEmpty() &&
           parsed.words.first() == QStringLiteral("arbeitsblatt");
}

int runCommandLine(const QStringList& arguments, const QString& programFolder, QIODevice& out,
                   QIODevice& err) {
    Arguments args;
    std::optional<Failure> failure = split(arguments, args);
    if (!failure) {
        const QString command = args.words.value(0);
        Command run(args, programFolder, out, err);
        if (args.has(QStringLiteral("--help")) || args.has(QStringLiteral("-h"))) {
            out.write(kHelp.toUtf8());
            return kDone;
        }
        if (args.has(QStringLiteral("--version"))) {
            out.write(QStringLiteral("%1 %2\n")
                          .arg(kProgramTitle, QLatin1String(TORVELIN_VERSION))
                          .toUtf8());
            return kDone;
        }
        if (command == QStringLiteral("berechnen"))
            failure = run.berechnen();
        else if (command == QStringLiteral("arbeitsblatt"))
            failure = run.arbeitsblatt();
        else if (command == QStringLiteral("auftrag") &&
                 args.words.value(1) == QStringLiteral("speichern"))
            failure = run.auftragSpeichern();
        else if (command == QStringLiteral("auftraege"))
            failure = run.auftraege();
        else
            failure = Failure{kBadInput, QStringLiteral("Den Befehl %1 gibt es nicht (Hilfe: "
                                                        "torvelin --help).")
                                             .arg(quoted(args.words.join(QLatin1Char(' '))))};
    }
    if (!failure) return kDone;
    QString told = QStringLiteral("torvelin: ") + failure->message + QLatin1Char('\n');
    if (!failure->details.isEmpty())
        told += QStringLiteral("Einzelheiten: ") +
                QString(failure->details).replace(QLatin1String("\r\n"), QLatin1String(" – ")) +
                QLatin1Char('\n');
    err.write(told.toUtf8());
    return failure->code;
}

namespace {

// Qt's notes for developers (a missing runtime folder, say) would read to a script like
// warnings of the command; only the command's own messages go to standard error.
void onlyGraveQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Debug, info and warning messages are dropped; critical and fatal ones go straight to stderr,
    // since this handler can be called before the `err` stream exists.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

void prepareCommandLine() {
    qInstallMessageHandler(onlyGraveQtMessages);
    // Names the user's data folders (~/.local/share/Torvelin) as the windows do.
    QCoreApplication::setApplicationName(QStringLiteral("Torvelin"));
}

QStringList commandArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void setWorksheetWriter(WorksheetWriter writer) {
    g_worksheetWriter = writer;
}

int runCommands(const QStringList& arguments) {
    const QLocale locale = num::chooseUserLocale();
    QLocale::setDefault(locale);
    num::setUserLocale(locale);

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    const int code = runCommandLine(arguments, QCoreApplication::applicationDirPath(), out, err);
    out.flush();
    err.flush();
    return code;
}

int commandLineMain(int argc, char** argv) {
    const QStringList arguments = commandArguments(argc, argv);
    // Only the worksheet lays out text and paints; it needs fonts but never a screen, and
    // comes with Qt Gui in a module of its own.
    if (commandNeedsFonts(arguments)) return runModule(kWorksheetModule, argc, argv);
    prepareCommandLine();
    QCoreApplication application(argc, argv);
    return runCommands(arguments);
}

} // namespace app
