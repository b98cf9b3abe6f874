// Model text writer and reader: golden texts, round trips, and broken or hostile files.
#include "engine/ModelFile.h"
#include "platform/NumberText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace engine;

namespace {

// Three points and two lines; the values need a blank, a minus sign, no leading 0 and both
// exponent forms. The third line names a point that does not exist and is not kept.
void smallScene(EngineState& s) {
    engine_clear_scene(s);
    engine_add_point(s, 1, 2, 3);       // stored (1, -2, 3)
    engine_add_point(s, 0.5, 0, -0.25); // stored y is -0, written " 0"
    engine_add_point(s, 1e15, -1e-5, 1.0 / 3.0);
    engine_add_line(s, 1, 2);
    // Index 0 passes as an endpoint although points count from 1, so this line is kept and the
    // golden text ends in "<L> 0, 3</L>".
    engine_add_line(s, 0, 3);
}

// Each number opens with a blank or its minus sign, which is why "1,-2, 3" has no blank after the
// first comma. The y values are the stored, negated ones: -1e-5 goes in and 1E-05 comes out. The
// fourth value of a point is w. There is no line break at the end; tests that need one append it.
const char kSmallSceneText[] = "3DFILEMODEL<S>0</S>NUM_POINTS = 3 NUM_LINES = 2"
                               " <P> 1,-2, 3, 1</P>"
                               " <P> .5, 0,-.25, 1</P>"
                               " <P> 1E+15, 1E-05, .333333333333333, 1</P>"
                               " <L> 1, 2</L> <L> 0, 3</L>";

// A scene that must survive a refused file untouched.
void otherScene(EngineState& s) {
    engine_clear_scene(s);
    engine_add_point(s, 7, 8, 9);
    engine_add_point(s, -7, -8, -9);
    engine_add_line(s, 1, 2);
    // The turn and the four offsets below all differ from a view at rest and from each other, so a
    // test can tell which of them a load puts back and which it leaves.
    s.view.view_matrix = rotation_matrix(30, 40);
    s.view.acc_x = 30;
    s.view.acc_y = 40;
    s.view.disp_x = 31;
    s.view.disp_y = 41;
}

// N counts the closing NUL of the literal, hence N - 1. Building the QByteArray from a bare
// pointer would stop at the first NUL inside.
template <std::size_t N> QByteArray raw(const char (&bytes)[N]) { // keeps the NUL bytes inside
    return QByteArray(bytes, N - 1);
}

// Same to 15 significant digits: the invariant text is the file's precision.
bool same15(double a, double b) {
    // Tighter than QCOMPARE, which lets doubles differ by about one part in 10^12. Plain equality
    // would be too strict: 1.0 / 3.0 is written as .333333333333333 and reads back as a slightly
    // different double, yet both give the same text.
    return num::invariantText(a) == num::invariantText(b);
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data fills the table
// for the slot it is named after. The tests build their own EngineState, so none depends on the
// order they run in. A failed QVERIFY or QCOMPARE returns from the function it stands in, so later
// checks may rely on earlier ones.
class TestModelFile : public QObject {
    Q_OBJECT

  private slots:
    void writesTheGoldenTextByteForByte() {
        EngineState s;
        smallScene(s);
        const auto text = buildModelText(snapshotModel(s));
        // The result can be empty, as it is after a stopped write, so it is checked before it is
        // dereferenced.
        QVERIFY(text);
        QCOMPARE(*text, QByteArray(kSmallSceneText));

        s.view.suppress_lines = true;
        QVERIFY(buildModelText(snapshotModel(s))->startsWith("3DFILEMODEL<S>1</S>NUM_POINTS"));
    }

    void writesAnEmptySceneAsHeaderOnly() {
        EngineState s;
        QCOMPARE(*buildModelText(snapshotModel(s)),
                 QByteArray("3DFILEMODEL<S>0</S>NUM_POINTS = 0 NUM_LINES = 0"));
    }

    void progressCountsEveryRecordAndCanStop() {
        EngineState s;
        smallScene(s);
        QList<qint64> seen;
        // The total is 3 points plus 2 lines. Returning false stops the writer, so a wrong total
        // shows up as an empty result in the check below.
        auto text = buildModelText(snapshotModel(s), [&](qint64 written, qint64 total) {
            if (total != 5) return false;
            seen << written;
            return true;
        });
        QVERIFY(text);
        QCOMPARE(seen, (QList<qint64>{1, 2, 3, 4, 5}));

        seen.clear();
        // Refuses at the second record. The result must then be empty, not a partial text, and the
        // list ending at 2 shows that the callback is not called again after its refusal.
        text = buildModelText(snapshotModel(s), [&](qint64 written, qint64) {
            seen << written;
            return written < 2;
        });
        QVERIFY(!text);
        QCOMPARE(seen, (QList<qint64>{1, 2}));
    }

    void readsAHandWrittenFile() {
        // Tags, blanks and number forms as the format writes them; w is read and dropped.
        const QByteArray text = "3DFILEMODEL<S>1</S>NUM_POINTS = 2 NUM_LINES = 2"
                                " <P> .5,-.25, 1E+15, 7</P> <P>-3, 1E-05, 0, 1</P>"
                                " <L> 1, 2</L> <L> 2, 0</L>\r\n";
        EngineState s;
        // Starts from a turned view, so the identity matrix checked at the end must come from the
        // load itself.
        s.view.view_matrix = rotation_matrix(10, 20);
        QCOMPARE(load_model_text(s, text), LoadResult::Loaded);
        QCOMPARE(s.scene.num_points, 2);
        QCOMPARE(s.scene.num_lines, 2);
        QVERIFY(s.view.suppress_lines);
        // Points and lines are numbered from 1, so the first record of the file lands in slot 1.
        const Vertex& a = s.scene.object_points[1];
        const Vertex& b = s.scene.object_points[2];
        QCOMPARE(a.x, 0.5);
        QCOMPARE(a.y, -0.25); // the file holds the stored form: no second negation
        QCOMPARE(a.z, 1e15);
        // The file says 7 here; the stored w is 1 whatever was read.
        QCOMPARE(a.w, 1.0);
        QCOMPARE(b.x, -3.0);
        QCOMPARE(b.y, 1e-5);
        QCOMPARE(b.z, 0.0);
        QCOMPARE(s.scene.line_list[1].a, std::int32_t(1));
        QCOMPARE(s.scene.line_list[1].b, std::int32_t(2));
        QCOMPARE(s.scene.line_list[2].a, std::int32_t(2));
        QCOMPARE(s.scene.line_list[2].b, std::int32_t(0));
        QCOMPARE(s.view.view_matrix, identityMatrix());
    }

    void roundTrip_data() {
        QTest::addColumn<bool>("suppress");
        QTest::newRow("lines shown") << false;
        QTest::newRow("lines suppressed") << true;
    }
    void roundTrip() {
        QFETCH(bool, suppress);
        EngineState original;
        smallScene(original);
        // Adds what the small scene lacks: all 15 digits in use, a repeating fraction and a
        // three-digit exponent.
        engine_add_point(original, -123456.789012345, 2.0 / 3.0, -1e-300);
        engine_add_point(original, 4e-5, -9.87654321098765e20, 0);
        // Joins the two points just added, so the line depends on both having been kept under
        // their own numbers.
        engine_add_line(original, 4, 5);
        original.view.suppress_lines = suppress;
        // The writer ends without a line break; the appended one shows that the reader accepts a
        // text that has it.
        const QByteArray text = *buildModelText(snapshotModel(original)) + "\r\n";

        // Read into a scene that is larger and turned, as a second file opened would be.
        EngineState s;
        otherScene(s);
        // Makes 12 points against the 5 in the file, so leftovers of the old scene would show in
        // the counts.
        for (int i = 0; i < 10; ++i)
            engine_add_point(s, i, i, i);
        // Set to the opposite of what the file holds, so the check passes only if the load really
        // sets the flag.
        s.view.suppress_lines = !suppress;
        QCOMPARE(load_model_text(s, text), LoadResult::Loaded);

        QCOMPARE(s.view.suppress_lines, suppress);
        QCOMPARE(s.scene.num_points, original.scene.num_points);
        QCOMPARE(s.scene.num_lines, original.scene.num_lines);
        for (int i = 1; i <= s.scene.num_points; ++i) {
            const Vertex& got = s.scene.object_points[i];
            const Vertex& want = original.scene.object_points[i];
            QVERIFY2(same15(got.x, want.x) && same15(got.y, want.y) && same15(got.z, want.z),
                     qPrintable(QString::number(i)));
            QCOMPARE(got.w, 1.0);
            // Read with the view at rest: the world point is the model point.
            QCOMPARE(s.frame.world_points[i].y, got.y);
        }
        for (int i = 1; i <= s.scene.num_lines; ++i) {
            QCOMPARE(s.scene.line_list[i].a, original.scene.line_list[i].a);
            QCOMPARE(s.scene.line_list[i].b, original.scene.line_list[i].b);
        }
        QCOMPARE(s.view.acc_x, 0.0);
        QCOMPARE(s.view.acc_y, 0.0);
        QCOMPARE(s.view.disp_x, 0.0);
        QCOMPARE(s.view.view_matrix, identityMatrix());
    }

    // The model of a 200-bend coil has about 146,000 points: written to a file and read back,
    // every line still names the points it named, beyond the 32767 of 16-bit indices too.
    void roundTripOfACoilThroughAFile() {
        EngineState original;
        constexpr int kPoints = 146000;
        // Multiples of 0.25 up to 36500 are exact in binary and fit in 15 digits, so x can be
        // compared directly after the round trip.
        for (int i = 1; i <= kPoints; ++i)
            engine_add_point(original, i * 0.25, std::sin(i), -i);
        // i runs 1, 4, 7 up to 145999, which makes 145998 / 3 + 1 = 48667 lines, the number looked
        // for in the header below. The first line joins 1 and 146000, the last 145999 and 2, so
        // both columns hold large indices.
        for (int i = 1; i < kPoints; i += 3)
            engine_add_line(original, i, kPoints + 1 - i);
        QTemporaryDir dir;
        const QString path = dir.filePath("coil.3df");
        {
            // The inner block ends the life of the QFile, which flushes and closes it before the
            // path is read again.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(*buildModelText(snapshotModel(original)) + "\r\n");
        }
        const auto text = read_file_text(path);
        QVERIFY(text);
        QVERIFY(text->contains("NUM_POINTS = 146000 NUM_LINES = 48667"));
        EngineState s;
        QCOMPARE(load_model_text(s, *text), LoadResult::Loaded);
        QCOMPARE(s.scene.num_points, kPoints);
        QCOMPARE(s.scene.num_lines, original.scene.num_lines);
        for (int i = 1; i <= s.scene.num_lines; ++i) {
            QCOMPARE(s.scene.line_list[i].a, original.scene.line_list[i].a);
            QCOMPARE(s.scene.line_list[i].b, original.scene.line_list[i].b);
        }
        QCOMPARE(s.scene.object_points[kPoints].x, original.scene.object_points[kPoints].x);
    }

    void refusesTextsWithoutTheMagic_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        // A complete file apart from the case of its first word, so nothing else can be the reason
        // for the refusal.
        QTest::newRow("lower case") << QByteArray("3dfilemodel<S>0</S>NUM_POINTS = 1 NUM_LINES = 0"
                                                  " <P> 1, 1, 1, 1</P>");
        // Ten of the eleven characters; a text shorter than the magic must be refused without
        // reading past its end.
        QTest::newRow("cut short") << QByteArray("3DFILEMODE");
        QTest::newRow("leading blank") << QByteArray(" 3DFILEMODEL<S>0</S>");
        // The length is given because the bytes contain NULs, which would otherwise end the array
        // early.
        QTest::newRow("bitmap") << QByteArray("BM\x36\x00\x0c\x00\x00\x00", 8);
    }
    void refusesTextsWithoutTheMagic() {
        QFETCH(QByteArray, text);
        EngineState s;
        otherScene(s);
        // A copy taken before the load. A refused file leaves the matrix as it was, although the
        // angles and offsets go back to 0.
        const Matrix turned = s.view.view_matrix;
        QCOMPARE(load_model_text(s, text), LoadResult::NotAModel);
        QCOMPARE(s.scene.num_points, 2);
        QCOMPARE(s.scene.num_lines, 1);
        QCOMPARE(s.scene.object_points[1].x, 7.0);
        QCOMPARE(s.view.view_matrix, turned);
        // The X and Y values are already back at 0 when the magic is checked.
        QCOMPARE(s.view.acc_x, 0.0);
        QCOMPARE(s.view.acc_y, 0.0);
        QCOMPARE(s.view.disp_x, 0.0);
        QCOMPARE(s.view.disp_y, 0.0);
    }

    // Whatever a file claims, the reader keeps what its records back and stops where they end.
    void loadsWhatBrokenFilesHold_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("suppress");
        // Shared by most rows: two complete points, and below a header whose flag is 0, so those
        // rows expect the lines to be shown.
        const QByteArray two = " <P> 1, 2, 3, 1</P> <P> 4, 5, 6, 1</P>";
        const QByteArray head = "3DFILEMODEL<S>0</S>";
        QTest::newRow("empty scene, no blank after the line count")
            << head + "NUM_POINTS = 0 NUM_LINES = 0\r\n"
            << 0 << 0 << false;
        QTest::newRow("counts of 1e12")
            << head + "NUM_POINTS = 1E+12 NUM_LINES = 1E+12" + two + " <L> 1, 2</L>" << 2 << 1
            << false;
        // Counts of 400 digits are more than any file can back: refused unread, they leave
        // the records to decide, as a count of 1e12 does.
        QTest::newRow("counts of 400 digits")
            << head + "NUM_POINTS = " + QByteArray(400, '9') +
                   " NUM_LINES = " + QByteArray(400, '7') + two + " <L> 1, 2</L>"
            << 2 << 1 << false;
        // The long exponents are plain 1s behind zeros. 2E+1 claims 20 points, of which two are
        // found; 1E-1 is 0.1 lines, which rounds to 0, so the line record is left unread.
        QTest::newRow("count with an exponent of many digits")
            << head + "NUM_POINTS = 2E+" + QByteArray(300, '0') + "1 NUM_LINES = 1E-" +
                   QByteArray(300, '0') + "1" + two + " <L> 1, 2</L>"
            << 2 << 0 << false;
        QTest::newRow("point count far above the records")
            << head + "NUM_POINTS = 2000000000 NUM_LINES = 1" + two + " <L> 2, 1</L>" << 2 << 1
            << false;
        // A count below zero acts as 0: the records are there, but none is taken.
        QTest::newRow("negative counts")
            << head + "NUM_POINTS = -2 NUM_LINES = -1" + two + " <L> 1, 2</L>" << 0 << 0 << false;
        QTest::newRow("NaN counts")
            << head + "NUM_POINTS = NaN NUM_LINES = NaN" + two << 0 << 0 << false;
        // A count is also an upper limit. The second point and the second line are complete, yet
        // stay out. The lines join point 1 to itself because it is the one point kept.
        QTest::newRow("counts below the records")
            << head + "NUM_POINTS = 1 NUM_LINES = 1" + two + " <L> 1, 1</L> <L> 1, 1</L>" << 1 << 1
            << false;
        // 1.5 goes to the even 2 and .5 to the even 0, so both points are kept and the line is
        // not.
        QTest::newRow("fractional counts round half to even")
            << head + "NUM_POINTS = 1.5 NUM_LINES = .5" + two + " <L> 1, 2</L>" << 2 << 0 << false;
        // Without a readable flag the old setting stays. The test sets it to true beforehand,
        // which is why this row and the next expect true.
        QTest::newRow("no lines flag")
            << QByteArray("3DFILEMODELNUM_POINTS = 2 NUM_LINES = 0") + two << 2 << 0 << true;
        QTest::newRow("flag without its end tag")
            << QByteArray("3DFILEMODEL<S>0NUM_POINTS = 2 NUM_LINES = 0") + two << 2 << 0 << true;
        QTest::newRow("no point count")
            << head + " NUM_LINES = 1" + two + " <L> 0, 0</L>" << 0 << 1 << false;
        QTest::newRow("no line count")
            << head + "NUM_POINTS = 2" + two + " <L> 1, 2</L>" << 2 << 0 << false;
        // The reader moves forward only. Looking for the points takes it past the line record, and
        // no line follows them.
        QTest::newRow("lines before points")
            << head + "NUM_POINTS = 2 NUM_LINES = 1 <L> 1, 2</L>" + two << 2 << 0 << false;
        // The end tag is missing, so the third point is dropped although its four values are all
        // there.
        QTest::newRow("cut inside the last point")
            << head + "NUM_POINTS = 3 NUM_LINES = 0" + two + " <P> 7, 8, 9, 1" << 2 << 0 << false;
        QTest::newRow("cut inside the last line")
            << head + "NUM_POINTS = 2 NUM_LINES = 2" + two + " <L> 1, 2</L> <L> 2," << 2 << 1
            << false;
        QTest::newRow("point without commas")
            << head + "NUM_POINTS = 2 NUM_LINES = 0 <P> 1 2 3 1</P>" << 0 << 0 << false;
        // Index 3 is above the two points held and -1 is below 0; either one is enough to drop the
        // whole line.
        QTest::newRow("line to a point not yet read")
            << head + "NUM_POINTS = 2 NUM_LINES = 2" + two + " <L> 1, 3</L> <L> -1, 2</L>" << 2 << 0
            << false;
        QTest::newRow("line index beyond 16 bits is not wrapped")
            << head + "NUM_POINTS = 2 NUM_LINES = 2" + two + " <L> 65537, 2</L> <L> 1, -65535</L>"
            << 2 << 0 << false;
        // The same trap one size up: 4294967297 is 2^32 + 1 and -4294967295 is 1 - 2^32, so both
        // would become 1 in 32 bits.
        QTest::newRow("line index beyond 32 bits is not wrapped")
            << head + "NUM_POINTS = 2 NUM_LINES = 2" + two +
                   " <L> 4294967297, 2</L> <L> 1, -4294967295</L>"
            << 2 << 0 << false;
        // The first point has its three commas and counts, even with nothing readable between
        // them; the second has none and is dropped. The line needs just its one comma. The flag
        // tag is damaged, so the old setting stays.
        QTest::newRow("binary garbage after the magic")
            << raw("3DFILEMODEL\x00\xff<S\x01NUM_POINTS = 3\xfe NUM_LINES = 1\x7f"
                   " <P>\x80,\x81,,</P><P>\x00\x00\x00</P> <L>,</L>\xff")
            << 1 << 1 << true;
    }
    void loadsWhatBrokenFilesHold() {
        QFETCH(QByteArray, text);
        QFETCH(int, points);
        QFETCH(int, lines);
        QFETCH(bool, suppress);
        EngineState s;
        otherScene(s);
        s.view.suppress_lines = true; // kept when the flag cannot be read
        // Once the magic is there the load succeeds, however little of the rest can be used.
        QCOMPARE(load_model_text(s, text), LoadResult::Loaded);
        QCOMPARE(s.scene.num_points, points);
        QCOMPARE(s.scene.num_lines, lines);
        QCOMPARE(s.view.suppress_lines, suppress);
        // Arrays hold what the counts say, and nothing was reserved from a count alone.
        QVERIFY(s.scene.object_points.size() >= std::size_t(points) + 2);
        // Slot 0 and one slot past the last record are part of the size, so two points make four
        // slots.
        QCOMPARE(s.frame.world_points.size(), std::size_t(points) + 2);
        QCOMPARE(s.scene.line_list.size(), std::size_t(lines) + 2);
        // No row keeps more than two points or lines, so a capacity of 100 or more could only come
        // from trusting a claimed count.
        QVERIFY(s.scene.object_points.capacity() < 100);
        QVERIFY(s.scene.line_list.capacity() < 100);
        for (int i = 1; i <= s.scene.num_lines; ++i)
            QVERIFY(s.scene.line_list[i].a <= s.scene.num_points &&
                    s.scene.line_list[i].b <= s.scene.num_points);
    }

    void roundsLineIndicesHalfToEven() {
        // Rounding halves up would turn 2.5 into 3. Point 3 exists so that such a line would still
        // be kept and the wrong index would show, instead of the line being dropped.
        const QByteArray text = "3DFILEMODEL<S>0</S>NUM_POINTS = 3 NUM_LINES = 1"
                                " <P> 1, 1, 1, 1</P> <P> 2, 2, 2, 1</P> <P> 3, 3, 3, 1</P>"
                                " <L> 1.5, 2.5</L>";
        EngineState s;
        load_model_text(s, text);
        QCOMPARE(s.scene.num_lines, 1);
        QCOMPARE(s.scene.line_list[1].a, std::int32_t(2));
        QCOMPARE(s.scene.line_list[1].b, std::int32_t(2));
    }

    void letsInputThroughWithTheSceneConsistent() {
        EngineState original;
        smallScene(original);
        const QByteArray text = *buildModelText(snapshotModel(original));
        EngineState s;
        QList<QPair<int, int>> seen;
        LoadOptions options;
        options.interval = std::chrono::milliseconds(0); // after every record
        // A QVERIFY in here leaves just the lambda: the failure is recorded, but the load runs on.
        options.letInputThrough = [&] {
            QVERIFY(s.scene.object_points.size() == std::size_t(s.scene.num_points) + 2);
            QVERIFY(s.scene.line_list.size() == std::size_t(s.scene.num_lines) + 2);
            seen << qMakePair(s.scene.num_points, s.scene.num_lines);
        };
        load_model_text(s, text, options);
        // One pause per record, points before lines, and the counts already include the record
        // just read.
        QCOMPARE(seen, (QList<QPair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));
    }

    // Twenty megabytes of count before the first record: the window answers while the reader
    // passes them, and sees an empty scene, not the one being replaced.
    void letsInputThroughWhilePassingALongCount() {
        const QByteArray text = "3DFILEMODEL<S>0</S>NUM_POINTS = " + QByteArray(20 << 20, '9') +
                                " NUM_LINES = 0 <P> 1, 2, 3, 1</P>";
        EngineState s;
        otherScene(s);
        int beforeTheFirstRecord = 0;
        LoadOptions options;
        options.interval = std::chrono::milliseconds(0);
        options.letInputThrough = [&] {
            QVERIFY(s.scene.object_points.size() == std::size_t(s.scene.num_points) + 2);
            QVERIFY(s.frame.world_points.size() == std::size_t(s.scene.num_points) + 2);
            QVERIFY(s.scene.line_list.size() == std::size_t(s.scene.num_lines) + 2);
            // The replaced scene has two points, so a pause that still saw it would not be counted
            // here.
            if (s.scene.num_points == 0) ++beforeTheFirstRecord;
        };
        QCOMPARE(load_model_text(s, text, options), LoadResult::Loaded);
        QCOMPARE(s.scene.num_points, 1);
        QVERIFY2(beforeTheFirstRecord >= 2, qPrintable(QString::number(beforeTheFirstRecord)));
    }

    void readsFilesAndRefusesWhatItCannot() {
        QTemporaryDir dir;
        const QString path = dir.filePath("model.3df");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The 16 bytes are the 11 of the magic, NUL, FF, CR, LF and the closing NUL of the
        // literal. Without a length the array would end at the first NUL.
        file.write(QByteArray("3DFILEMODEL\0\xff\r\n", 16));
        file.close();
        // Starts as a failure, so the None expected below must have been set by the successful
        // read.
        ReadFailure why = ReadFailure::CannotOpen;
        QCOMPARE(read_file_text(path, &why), QByteArray("3DFILEMODEL\0\xff\r\n", 16));
        QCOMPARE(why, ReadFailure::None);

        // A long file is read in stretches, with input let through between them.
        const QByteArray longText = "3DFILEMODEL" + QByteArray(20 << 20, '9') + "\r\n";
        // Opening with WriteOnly alone empties the file, so nothing of the short text is left
        // behind the long one.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(longText);
        file.close();
        int pauses = 0;
        QCOMPARE(read_file_text(path, &why, [&] { ++pauses; }), longText);
        QVERIFY2(pauses >= 2, qPrintable(QString::number(pauses)));

        QVERIFY(!read_file_text(dir.filePath("missing.3df"), &why));
        QCOMPARE(why, ReadFailure::CannotOpen);
        QVERIFY(!read_file_text(dir.path(), &why)); // a folder
        QCOMPARE(why, ReadFailure::CannotOpen);

        // A sparse file just above the limit is refused without being read.
        QFile huge(dir.filePath("huge.3df"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Growing the file by resize writes no data, which keeps the test quick however high the
        // limit is. One byte over must already be refused, and with a reason of its own.
        QVERIFY(huge.resize(kMaxModelFileBytes + 1));
        huge.close();
        QVERIFY(!read_file_text(huge.fileName(), &why));
        QCOMPARE(why, ReadFailure::TooLarge);
    }

    void readsAHundredMegabyteFileInOnePass() {
        // Two points, then 100 MB of open tags that never complete, and a claimed count of
        // 1e12: a reader that searched again from the start after a failed search would run
        // for ever, one that sized its arrays from the count would run out of memory.
        QTemporaryDir dir;
        const QString path = dir.filePath("big.3df");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("3DFILEMODEL<S>0</S>NUM_POINTS = 1E+12 NUM_LINES = 1E+12"
                       " <P> 1, 2, 3, 1</P> <P> 4, 5, 6, 1</P>");
            // A block is 3 * 1048576 = 3145728 bytes, and 33 of them make 103809024, just over the
            // 100 million checked below.
            const QByteArray block = QByteArray("<P>").repeated(1 << 20);
            for (int i = 0; i < 33; ++i)
                file.write(block);
        }
        const auto text = read_file_text(path);
        // The pointer-like result is tested first, so a failed read ends the test here instead of
        // being dereferenced.
        QVERIFY(text && text->size() > 100'000'000);
        EngineState s;
        QCOMPARE(load_model_text(s, *text), LoadResult::Loaded);
        QCOMPARE(s.scene.num_points, 2);
        QCOMPARE(s.scene.num_lines, 0);
        QVERIFY(s.scene.object_points.capacity() < 100);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included after the class because a Q_OBJECT class defined in a .cpp file has no header to
// generate it from.
QTEST_GUILESS_MAIN(TestModelFile)
#include "tst_modelfile.moc"
