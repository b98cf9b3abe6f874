// Steps over kept models against builds from the first row: the same picture, model and texts.
#include "CountingView.h"

#include "bend/JobDocument.h"
#include "engine/ui/Form1.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "simulation/KeptBends.h"
#include "simulation/TubeBuilder.h"
#include "simulation/TubeWalk.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"

#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

using namespace simulation;

namespace {

constexpr int kRows = 44;

// What a user sees and what the next step works on.
struct Shot {
    QImage picture;
    int points = 0, lines = 0;
    std::vector<engine::Vertex> object, world;
    std::vector<engine::Line> lineList;
    QString figureX, figureY, zaehler;
    engine::Matrix view{};
    double accX = 0, accY = 0;
};

Shot shot(const engine::EngineState& s, const BendInput& input) {
    return Shot{s.picture.back_buffer.copy(),
                s.scene.num_points,
                s.scene.num_lines,
                s.scene.object_points,
                s.frame.world_points,
                s.scene.line_list,
                s.view.figureX,
                s.view.figureY,
                input.zaehler,
                s.view.view_matrix,
                s.view.acc_x,
                s.view.acc_y};
}

template <typename T> bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// One stepper with its own engine state and view, with or without kept models.
struct Stepper {
    engine::EngineState s;
    CountingView port{s};
    BendInput input;
    std::unique_ptr<KeptBends> kept;
    db::Cursor* view = nullptr;
    MainValues main;

    // Puts a text into the field as the stepper's field does: a text handed back is put in
    // and runs the step again. Returns what the field ends up showing.
    QString type(const QString& text) {
        std::optional<QString> next = text;
        QString shown;
        for (int runs = 0; next && runs < 10; ++runs) {
            shown = *next;
            next = step_to_bend(shown, *view, main, input, s, port, kept.get());
        }
        return shown;
    }
};

} // namespace

class TstKeptBends : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<db::Cursor> m_view;
    MainValues m_main;
    std::vector<Shot> m_reference; // after rows 1..n, built from the first row; [0] unused

    std::unique_ptr<Stepper> stepper(bool withKept) {
        auto st = std::make_unique<Stepper>();
        st->view = m_view.get();
        st->main = m_main;
        if (withKept) st->kept = std::make_unique<KeptBends>();
        return st;
    }

    static void same(const Shot& got, const Shot& want) {
        QCOMPARE(got.zaehler, want.zaehler);
        QCOMPARE(got.points, want.points);
        QCOMPARE(got.lines, want.lines);
        QVERIFY(got.picture == want.picture);
        QVERIFY(sameBits(got.object, want.object));
        QVERIFY(sameBits(got.world, want.world));
        QVERIFY(sameBits(got.lineList, want.lineList));
        QCOMPARE(got.figureX, want.figureX);
        QCOMPARE(got.figureY, want.figureY);
        QVERIFY(got.view == want.view);
        QCOMPARE(got.accX, want.accX);
        QCOMPARE(got.accY, want.accY);
    }

    // Both steppers take the same texts; after each, field, picture, model and notice agree.
    static void sameSteps(Stepper& kept, Stepper& plain, const QStringList& texts) {
        for (const QString& text : texts) {
            const QString shownKept = kept.type(text), shownPlain = plain.type(text);
            QCOMPARE(shownKept, shownPlain);
            same(shot(kept.s, kept.input), shot(plain.s, plain.input));
            if (QTest::currentTestFailed()) return; // one difference is enough to read
            QCOMPARE(kept.port.notice, plain.port.notice);
        }
    }

  private slots:
    void initTestCase() {
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(m_db.make());
        // Feeds, twists and bends that differ from row to row; the feed of row 20 is negative
        // (its bend overlaps the one before), the last row has no bend.
        for (int i = 1; i <= kRows; ++i) {
            const double feed = i == 20 ? -15.0 : 25 + (i * 37) % 200;
            const double twist = -120 + (i * 53) % 240, bend = i == kRows ? 0 : 30 + (i * 29) % 120;
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, mzb, vw, bw) values (?, ?, ?, ?)",
                               {i, feed, twist, bend}));
        }
        m_main.fakt = 1;
        m_main.r = 40.0;
        m_main.d = 20.0;
    }

    void init() {
        m_view = std::make_unique<db::Cursor>(m_db.get());
        QVERIFY(m_view->setTable(QStringLiteral("koordinaten")));
        QVERIFY(m_view->sortBy(QStringLiteral("Nr")));
        if (!m_reference.empty()) return;
        // The state after each row of one build from the first row, as every walk builds it.
        auto ref = stepper(false);
        m_reference.resize(kRows + 1);
        QVERIFY(m_view->moveFirst());
        for (int n = 1; n <= kRows; ++n, m_view->moveNext()) {
            QCOMPARE(hand_over_row(*m_view, m_main, ref->input, ref->s, ref->port),
                     HandOver::Built);
            m_reference[n] = shot(ref->s, ref->input);
        }
    }
    void cleanup() { m_view.reset(); }

    // Up from nothing to the last bend and down again to the first, one arrow at a time: each
    // step builds just its own row, frames and all, and shows what a build from the first row
    // shows.
    void everyBendUpAndDown() {
        auto st = stepper(true);
        for (int n = 1; n <= kRows; ++n) {
            st->port.frames = 0;
            QCOMPARE(st->type(num::toText(n)), num::toText(n));
            same(shot(st->s, st->input), m_reference[n]);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(st->port.frames, n == 1 ? 19 : 17);
        }
        QCOMPARE(st->kept->count(), kRows);
        for (int n = kRows - 1; n >= 1; --n) {
            st->port.frames = 0;
            QCOMPARE(st->type(num::toText(n)), num::toText(n));
            same(shot(st->s, st->input), m_reference[n]);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(st->port.frames, n == 1 ? 19 : 17);
        }
    }

    // A coil of 200 rows: its kept models stay within kKeptBytes, those of the first rows going
    // first. A step near the end builds only its own row; a step back to a row whose model has
    // gone builds from the first row. Either way it shows what a build from the first row shows.
    void longCoilKeepsWithinTheBudget() {
        support::TempDatabase db;
        QVERIFY(db.make());
        constexpr int kCoil = 200;
        for (int i = 1; i <= kCoil; ++i)
            QVERIFY(db->exec("insert into Koordinaten (Nr, mzb, vw, bw) values (?, ?, ?, ?)",
                             {i, 25.0 + (i * 37) % 200, -120.0 + (i * 53) % 240,
                              i == kCoil ? 0.0 : 30.0 + (i * 29) % 120}));
        db::Cursor view(db.get());
        QVERIFY(view.setTable(QStringLiteral("koordinaten")));
        QVERIFY(view.sortBy(QStringLiteral("Nr")));
        Stepper kept, plain;
        for (Stepper* st : {&kept, &plain}) {
            st->view = &view;
            st->main = m_main;
        }
        kept.kept = std::make_unique<KeptBends>();
        QCOMPARE(show_tube(view, m_main, kept.input, kept.s, kept.port, kept.kept.get()).built,
                 kCoil);
        QVERIFY2(kept.kept->bytes() <= kKeptBytes, qPrintable(QString::number(kept.kept->bytes())));
        QVERIFY2(kept.kept->count() > 20 && kept.kept->count() < kCoil,
                 qPrintable(QString::number(kept.kept->count())));

        kept.port.frames = 0;
        QCOMPARE(kept.type(QStringLiteral("199")), QStringLiteral("199"));
        QCOMPARE(kept.port.frames, 17); // from the model kept after row 198
        QCOMPARE(plain.type(QStringLiteral("199")), QStringLiteral("199"));
        same(shot(kept.s, kept.input), shot(plain.s, plain.input));

        kept.port.frames = 0;
        QCOMPARE(kept.type(QStringLiteral("10")), QStringLiteral("10"));
        QCOMPARE(kept.port.frames, 19 + 9 * 17); // the first rows' models are gone
        QCOMPARE(plain.type(QStringLiteral("10")), QStringLiteral("10"));
        same(shot(kept.s, kept.input), shot(plain.s, plain.input));
        QVERIFY(kept.kept->bytes() <= kKeptBytes);
    }

    // A build from the first row agrees with the one-row-at-a-time reference, so the reference
    // stands for what the stepper showed before it kept anything.
    void referenceIsWhatAStepShows() {
        auto plain = stepper(false);
        for (int n : {1, 20, kRows}) {
            QCOMPARE(plain->type(num::toText(n)), num::toText(n));
            same(shot(plain->s, plain->input), m_reference[n]);
        }
    }

    // "3-D Ansicht" keeps a model per row, then typed numbers, jumps both ways and the odd
    // texts: "01" matches no Nr text and runs to the end, "-1" puts "0" back.
    void typedNumbersAndOddTexts() {
        auto kept = stepper(true), plain = stepper(false);
        show_tube(*m_view, m_main, kept->input, kept->s, kept->port, kept->kept.get());
        show_tube(*m_view, m_main, plain->input, plain->s, plain->port);
        same(shot(kept->s, kept->input), shot(plain->s, plain->input));
        QCOMPARE(kept->kept->count(), kRows);
        kept->port.frames = 0;
        QCOMPARE(kept->type(QStringLiteral("43")), QStringLiteral("43"));
        QCOMPARE(kept->port.frames, 17); // one row built
        QCOMPARE(plain->type(QStringLiteral("43")), QStringLiteral("43"));
        sameSteps(*kept, *plain,
                  {"21", "20", "19", "21", "1", "2", "01", "-1", "30", "12", "44", "5", "0,5"});
    }

    // A row edited between two steps: the kept models are thrown away (watched) or, should the
    // change go unannounced, their fingerprints no longer match. Either way the next steps show
    // the edited tube, and a view angle changed between steps is drawn as a fresh build does.
    void editBetweenTwoSteps_data() {
        QTest::addColumn<bool>("watched");
        QTest::newRow("watched") << true;
        QTest::newRow("unannounced") << false;
    }
    void editBetweenTwoSteps() {
        QFETCH(bool, watched);
        auto kept = stepper(true), plain = stepper(false);
        if (watched) kept->kept->watch(*m_view);
        sameSteps(*kept, *plain, {"8", "9", "10"});
        if (QTest::currentTestFailed()) return;
        QVERIFY(kept->kept->count() > 0);

        QVERIFY(m_view->moveTo(4)); // Nr 5
        QVERIFY(m_view->setValue(QStringLiteral("bw"), 95.5));
        QVERIFY(m_view->update());
        QCOMPARE(kept->kept->count(), watched ? 0 : 10);
        sameSteps(*kept, *plain, {"11", "10", "6", "5", "4"});
        if (QTest::currentTestFailed()) return;

        // Settings changed between steps without a signal: object mode, where the view angles
        // turn the model itself, and then the view-angle dialog's angles.
        kept->s.view.object_mode = plain->s.view.object_mode = true;
        sameSteps(*kept, *plain, {"5", "6"});
        if (QTest::currentTestFailed()) return;
        kept->port.rotY = plain->port.rotY = 150;
        sameSteps(*kept, *plain, {"7", "5", "20"});

        // Undo the edit for the other cases.
        QVERIFY(m_view->moveTo(4));
        QVERIFY(m_view->setValue(QStringLiteral("bw"), 30 + (5 * 29) % 120));
        QVERIFY(m_view->update());
    }

    // The job's own changes drop the kept models, and a job table opened is watched anew.
    void jobChangesDropKeptModels() {
        bend::JobDocument job(m_db.get());
        KeptBends kept;
        kept.watch(job);
        auto st = stepper(true);
        const auto fill = [&] {
            st->s = engine::EngineState{};
            engine::engine_start_view(st->s, CountingView::kWidth, CountingView::kHeight);
            st->input = BendInput{};
            for (int n = 0; n < 3; ++n) {
                kept.keep(n, 7, st->s, WalkSoFar{});
                QVERIFY(kept.has(n, 7));
            }
        };
        fill();
        job.setRadiusText(QStringLiteral("55"));
        QCOMPARE(kept.count(), 0);
        fill();
        job.setBendRight(true);
        QCOMPARE(kept.count(), 0);
        fill();
        job.setAbsolut(!job.absolut());
        QCOMPARE(kept.count(), 0);
        fill();
        QVERIFY(job.workingView()->moveTo(0));
        QVERIFY(job.workingView()->setValue(QStringLiteral("vw"), 12.5));
        QVERIFY(job.workingView()->update());
        QCOMPARE(kept.count(), 0);
        QVERIFY(job.workingView()->setValue(QStringLiteral("vw"), -120 + 53 % 240));
        QVERIFY(job.workingView()->update());
    }

    // With the screen's pace, most frames of a build never reach the screen, but the last one
    // always does: the picture shows the back buffer once the walk is over.
    void lastFrameIsShown() {
        ScriptedDialogs dialogs;
        engine::EngineState s;
        engine::Form1 form(s, dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        BendInput input;
        const quint64 before = form.Picture1()->framesDrawn();
        show_tube(*m_view, m_main, input, s, form);
        engine::PictureBox* picture = form.Picture1();
        QVERIFY(picture->framesDrawn() - before > 700);
        QCOMPARE(picture->frameShown(), picture->framesDrawn());
        QVERIFY(picture->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                s.picture.back_buffer);
        // A step as well, whose one row is drawn far faster than a refresh.
        KeptBends kept;
        std::optional<QString> next = QStringLiteral("30");
        while (next)
            next = step_to_bend(*next, *m_view, m_main, input, s, form, &kept);
        next = QStringLiteral("31");
        while (next)
            next = step_to_bend(*next, *m_view, m_main, input, s, form, &kept);
        QCOMPARE(picture->frameShown(), picture->framesDrawn());
        QCOMPARE(s.scene.num_points, 31 * kRowPoints);
    }
};

QTEST_MAIN(TstKeptBends)
#include "tst_keptbends.moc"
