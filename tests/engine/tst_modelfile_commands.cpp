// The 3D view's file menu on real widgets and real files: new, open, save with progress, export.
#include "engine/Engine.h"
#include "engine/ModelFile.h"
#include "engine/Renderer.h"
#include "engine/ui/Form1.h"
#include "engine/ui/FrmProgress.h"
#include "engine/ui/ModelFileCommands.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallFileSystem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace engine;

namespace {

// A file that can't be opened gives "<missing>", so a comparison tells it from an empty file and
// the failure message shows which it was.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY leaves only this helper when it fails: the failure is recorded but the calling test runs
// on. The bytes are on disk once the function returns, because the QFile closes as it goes out of
// scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The exact text of smallScene() as save() writes it. Each y appears with its sign turned, as the
// scene stores it: 2 becomes -2 and -1e-5 becomes 1E-05. Numbers drop the zero before the point,
// keep a blank where a minus would stand, and stop at 15 digits.
const QByteArray kSmallSceneFile = "3DFILEMODEL<S>0</S>NUM_POINTS = 3 NUM_LINES = 2"
                                   " <P> 1,-2, 3, 1</P>"
                                   " <P> .5, 0,-.25, 1</P>"
                                   " <P> 1E+15, 1E-05, .333333333333333, 1</P>"
                                   " <L> 1, 2</L> <L> 0, 3</L>\r\n";

} // namespace

// Each test works on a real form with scripted dialogs and a temporary folder. It queues the
// dialogs' answers first, runs a command through commands() or a menu action, then compares the
// recorded calls, the engine state and the files on disk. An answer queued too late is not there
// when the dialog asks.
class TestModelFileCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<EngineState> m_state;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;

    EngineState& state() { return *m_state; }
    // The form's own command object, the one its menu actions run, so a test may mix triggers and
    // direct calls and still see one last folder and one progress window.
    ModelFileCommands& commands() { return *m_form->fileCommands(); }

    // The next `count` file dialogs answer with this name (empty: cancelled).
    void answerDialogsWith(const QString& name, int count = 1) {
        for (int i = 0; i < count; ++i)
            m_dialogs->files << name;
    }
    // The file dialogs shown so far, told apart by their kind and filter.
    QList<FileDialogKind> asked() const {
        // Messages and questions are passed over, and so is a file dialog whose filters match none
        // of the three kinds. An empty result therefore means that no known file dialog was shown.
        QList<FileDialogKind> kinds;
        for (const ScriptedDialogs::Call& call : m_dialogs->calls) {
            if (call.kind == ScriptedDialogs::Kind::Open &&
                call.filters == ModelFileCommands::filterFor(FileDialogKind::OpenModel))
                kinds << FileDialogKind::OpenModel;
            // Model and picture both use a Save dialog; the filter text alone tells them apart.
            for (FileDialogKind kind : {FileDialogKind::SaveModel, FileDialogKind::SavePicture})
                if (call.kind == ScriptedDialogs::Kind::Save &&
                    call.filters == ModelFileCommands::filterFor(kind))
                    kinds << kind;
        }
        return kinds;
    }

    // Three points and two lines, the content of kSmallSceneFile. Points count from 1, so the
    // second line starts at slot 0, before the first point, and must survive saving and reading
    // like any other.
    void smallScene() {
        engine_clear_scene(state());
        engine_add_point(state(), 1, 2, 3);
        engine_add_point(state(), 0.5, 0, -0.25);
        // These values take the number text to its edges: a large and a small exponent, and a
        // fraction that never ends.
        engine_add_point(state(), 1e15, -1e-5, 1.0 / 3.0);
        engine_add_line(state(), 1, 2);
        engine_add_line(state(), 0, 3);
    }

    // Points without lines, so the save has n point records to get through; a larger n keeps it
    // busy for longer.
    void manyPoints(int n) {
        engine_clear_scene(state());
        for (int i = 0; i < n; ++i)
            engine_add_point(state(), i, -i, 2 * i);
    }

    // Names hidden by the system are not listed here; the full-disk test asks for them with
    // QDir::Hidden.
    QStringList filesInDir() const { return QDir(m_dir->path()).entryList(QDir::Files); }

  private slots:
    // Qt Test calls this before every test function and every data row, so nothing carries over.
    // The state and the dialogs must exist before the form, which is built on them.
    void init() {
        m_state = std::make_unique<EngineState>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_form = std::make_unique<Form1>(*m_state, *m_dialogs);
        m_form->show();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    // Runs after a failed check too. The form goes first because it works on the state and the
    // dialogs until it is destroyed.
    void cleanup() {
        m_form.reset();
        m_dialogs.reset();
        m_state.reset();
        m_dir.reset();
    }

    void menuEntriesRunTheCommands() {
        smallScene();
        const QString path = m_dir->filePath("menu.3df");
        // One answer each for saving, opening and exporting; "new" shows no file dialog.
        answerDialogsWith(path, 3);
        m_form->actionSave()->trigger();
        QCOMPARE(asked(), QList<FileDialogKind>{FileDialogKind::SaveModel});
        m_form->showNotice(
            QStringLiteral("Es werden nur 44 von 50 Biegungen gezeigt.")); // left from a tube build
        m_form->actionNew()->trigger();
        // The scene has to be empty here, otherwise the three points found after opening could be
        // the old ones.
        QCOMPARE(state().scene.num_points, 0);
        QVERIFY(m_form->notice()->isHidden()); // about a tube no longer shown
        m_form->showNotice(QStringLiteral("Es werden nur 44 von 50 Biegungen gezeigt."));
        m_form->actionOpen()->trigger();
        QCOMPARE(state().scene.num_points, 3);
        QVERIFY(m_form->notice()->isHidden());
        m_form->actionExportPicture()->trigger();
        QCOMPARE(asked().last(), FileDialogKind::SavePicture);
        // calls[0] is the save and calls[1] the open, since "new" came between them without a
        // dialog.
        QCOMPARE(m_dialogs->calls[1].text, m_dir->path()); // the folder of the file saved
        QCOMPARE(m_dialogs->unexpected(), 0);
        QVERIFY(m_dialogs->told().isEmpty());
    }

    void saveBringsTheViewToRestAndWritesTheText() {
        // The points go in while the view is still at rest. Adding them after acc_x and acc_y are
        // set could store them turned, and the text would no longer match.
        smallScene();
        // A turned perspective view: the model must be written as built, not as shown.
        state().view.acc_x = 30;
        state().view.acc_y = 40;
        state().view.view_matrix = rotation_matrix(30, 40);
        m_form->engine_render();
        // Makes sure the turned view really moves the point; without that, the equality checked
        // after the save would prove nothing.
        QVERIFY(state().frame.world_points[1].x != state().scene.object_points[1].x);

        const QString path = m_dir->filePath("scene.3df");
        bool progressDoneFirst = false;
        // The hook runs while a dialog is open and refers to locals of this test. It stays set
        // until cleanup() drops the dialogs, so nothing may open a dialog after the test has
        // returned.
        m_dialogs->whileOpen = [&](const ScriptedDialogs::Call& call) {
            // The dialog comes after the text: the progress window is full and gone.
            progressDoneFirst = call.kind == ScriptedDialogs::Kind::Save &&
                                commands().progressWindow()->ProgressBar1()->value() == 100 &&
                                !commands().progressWindow()->isVisible();
        };
        answerDialogsWith(path);
        commands().save();

        QVERIFY(progressDoneFirst);
        QCOMPARE(asked(), QList<FileDialogKind>{FileDialogKind::SaveModel});
        QCOMPARE(fileBytes(path), kSmallSceneFile);
        QCOMPARE(state().view.view_matrix, identityMatrix());
        QCOMPARE(state().view.acc_x, 0.0);
        QCOMPARE(state().view.acc_y, 0.0);
        // World and object coordinates agree only if the frame was computed again with the
        // identity matrix; resetting the matrix alone would leave the turned point here.
        QCOMPARE(state().frame.world_points[1].x, state().scene.object_points[1].x);
        QCOMPARE(state().scene.object_points[1].y, -2.0);
        QCOMPARE(commands().lastFolder(), QFileInfo(path).absolutePath());
    }

    void cancelledDialogsReadAndWriteNothing() {
        smallScene();
        state().picture.back_buffer.fill(Qt::red);
        // An empty name counts as Cancel, once for each of the three commands below.
        answerDialogsWith(QString(), 3);
        commands().save();
        commands().exportPicture();
        commands().open();
        QCOMPARE(asked(),
                 (QList<FileDialogKind>{FileDialogKind::SaveModel, FileDialogKind::SavePicture,
                                        FileDialogKind::OpenModel}));
        // No caption, the folder of the last file, and saving replaces a file without asking.
        for (const ScriptedDialogs::Call& call : m_dialogs->calls) {
            QCOMPARE(call.caption, QString());
            // The text of a file dialog is the folder it starts in. It is empty because no file
            // has been saved or opened yet, and a cancelled dialog must not change that.
            QCOMPARE(call.text, QString());
            QVERIFY(call.parent == m_form.get());
            if (call.kind == ScriptedDialogs::Kind::Save)
                QCOMPARE(call.overwrite, widgets::Overwrite::Replace);
        }
        QCOMPARE(m_dialogs->unexpected(), 0);
        QCOMPARE(filesInDir(), QStringList());
        QCOMPARE(state().scene.num_points, 3);
        QCOMPARE(state().scene.num_lines, 2);
        QVERIFY(commands().lastFolder().isEmpty());
    }

    void abortQuestion_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK aborts") << true;
        QTest::newRow("Cancel goes on") << false;
    }
    void abortQuestion() {
        QFETCH(bool, confirm);
        manyPoints(500);
        const QString path = m_dir->filePath("aborted.3df");
        answerDialogsWith(path);
        // Answers the abort question: true stands for OK, false for Cancel.
        m_dialogs->answers << confirm;
        frm_Progress* progress = commands().progressWindow();
        // A click into the bar as soon as the save lets input through.
        QTimer::singleShot(0, progress, [progress] {
            QTest::mouseClick(progress->ProgressBar1(), Qt::LeftButton);
        });
        // The timer can't fire before this call, as nothing has run the event loop since it was
        // set. The click therefore arrives only when the save handles events, and a save that
        // never did so would leave the list of questions empty.
        commands().save();

        const QList<ScriptedDialogs::Call> questions =
            m_dialogs->callsOf(ScriptedDialogs::Kind::Ask);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].caption, QStringLiteral("Abort Process"));
        QCOMPARE(questions[0].text, QStringLiteral("Abort File Save?"));
        QCOMPARE(questions[0].buttons, widgets::QuestionButtons::OkCancel);
        QCOMPARE(questions[0].defaultAnswer, widgets::DefaultAnswer::Yes);
        QVERIFY(questions[0].parent == progress);
        QVERIFY(!progress->isVisible());
        if (confirm) {
            QVERIFY(asked().isEmpty()); // no dialog after an abort
            QCOMPARE(filesInDir(), QStringList());
        } else {
            QCOMPARE(asked(), QList<FileDialogKind>{FileDialogKind::SaveModel});
            // Going on must write the whole scene, not just the part built before the question.
            QVERIFY(fileBytes(path).contains("NUM_POINTS = 500 NUM_LINES = 0"));
        }
        // The next save starts without the old answer.
        m_dialogs->calls.clear();
        // After an abort the queued name was never used. Clearing the queue keeps one answer to
        // one dialog for the second save.
        m_dialogs->files.clear();
        answerDialogsWith(path);
        // If the earlier abort were still remembered, this save would end without a dialog and the
        // next check would fail.
        commands().save();
        QCOMPARE(asked(), QList<FileDialogKind>{FileDialogKind::SaveModel});
    }

    void progressWindowRepaintsOnlyForNewPercent() {
        manyPoints(3000);
        frm_Progress* progress = commands().progressWindow();
        QCOMPARE(progress->windowTitle(), QStringLiteral("speichern..."));
        QVERIFY(progress->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!progress->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!progress->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(progress->ProgressBar1()->minimum(), 0);
        QCOMPARE(progress->ProgressBar1()->maximum(), 100);

        int paints = 0;
        QPoint centre;
        // Counts paint events on their way to the bar. It needs no Q_OBJECT, since it only
        // overrides a virtual function and has no signals or slots.
        class PaintCount : public QObject {
          public:
            int* count;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++*count;
                // False passes the event on, so the bar is still painted as usual.
                return false;
            }
        } counter;
        counter.count = &paints;
        // The counter is destroyed at the end of the test, before the bar; a QObject that goes
        // away is dropped as an event filter by Qt.
        progress->ProgressBar1()->installEventFilter(&counter);
        m_dialogs->whileOpen = [&](const ScriptedDialogs::Call&) {
            centre = progress->geometry().center();
        };
        // Cancelled on purpose: only the building of the text matters here. With 3000 records a
        // percent is 30 of them, so a repaint for each record would count thousands instead of
        // about a hundred.
        answerDialogsWith(QString());
        commands().save();
        QCOMPARE(asked(), QList<FileDialogKind>{FileDialogKind::SaveModel});

        // 3000 records, one repaint of the bar per whole percent (and its first showing).
        QVERIFY2(paints >= 100 && paints <= 105, qPrintable(QString::number(paints)));
        // Two pixels of slack, because centring windows of odd and even sizes rounds by halves.
        QVERIFY((centre - m_form->frameGeometry().center()).manhattanLength() <= 2);
    }

    void commandsWaitWhileASaveLetsInputThrough() {
        manyPoints(500);
        const QString path = m_dir->filePath("whole.3df");
        answerDialogsWith(path);
        // "&Neu" arrives while the text is being built; it must not cut the scene short.
        QTimer::singleShot(0, m_form.get(), [this] { m_form->actionNew()->trigger(); });
        commands().save();
        // The triggered "new" has not touched the scene by the time save() returns.
        QCOMPARE(state().scene.num_points, 500);
        // A second state reads the file back, so the check rests on what was written and not on
        // the scene still in memory.
        EngineState back;
        QCOMPARE(load_model_text(back, fileBytes(path)), LoadResult::Loaded);
        QCOMPARE(back.scene.num_points, 500);
    }

    void failedWriteKeepsTheOldFile_data() {
        QTest::addColumn<QString>("target"); // relative to the test folder
        QTest::newRow("a folder of that name") << "ordner.3df";
        QTest::newRow("folder missing") << "no/such/folder/x.3df";
    }
    void failedWriteKeepsTheOldFile() {
        QFETCH(QString, target);
        // "taken" with its file is a bystander: neither row saves into it, and it must come
        // through unchanged. "ordner.3df" is the folder whose name the first row tries to save
        // under.
        QVERIFY(QDir(m_dir->path()).mkdir("taken"));
        QVERIFY(QDir(m_dir->path()).mkdir("ordner.3df"));
        writeFile(m_dir->filePath("taken/keep.3df"), "old");
        smallScene();
        const QString path = m_dir->filePath(target);
        answerDialogsWith(path);
        commands().save();
        const QStringList told = m_dialogs->told();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("Die Datei \"")) &&
                     told[0].contains(QStringLiteral("konnte nicht gespeichert werden.")),
                 qPrintable(told[0]));
        QCOMPARE(fileBytes(m_dir->filePath("taken/keep.3df")), QByteArray("old"));
        QCOMPARE(QDir(m_dir->filePath("taken")).entryList(QDir::Files), QStringList{"keep.3df"});
    }

    // A disk that takes no byte, or a folder on a disk mounted read-only, leaves the older
    // file byte for byte and nothing beside it; the message gives the reason. The model text
    // is a few hundred bytes, small enough to wait in the write buffer until the end.
    void writeThatCannotReachTheDiskKeepsTheOlderFile_data() {
        // The columns cross two writers, model and picture, with two obstacles, a full disk and a
        // read-only folder. Each obstacle has its own reason in the message, whichever writer
        // meets it.
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        const QString full = QStringLiteral("Kein Platz mehr auf dem Datenträger.");
        const QString rights = QStringLiteral("Keine Schreibrechte im Ordner");
        QTest::newRow("model, full disk") << false << false << full;
        QTest::newRow("model, read-only folder") << false << true << rights;
        QTest::newRow("picture, full disk") << true << false << full;
        QTest::newRow("picture, read-only folder") << true << true << rights;
    }
    void writeThatCannotReachTheDiskKeepsTheOlderFile() {
        QFETCH(bool, picture);
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        support::SmallFileSystem disk;
        // The small disk can't be mounted on every system; the row is then skipped with the reason
        // instead of failing.
        if (!disk.mounted()) QSKIP(qPrintable(disk.why()));
        const QString path = disk.filePath(picture ? "bild.bmp" : "modell.3df");
        // The old file has to be written before the disk is filled or made read-only, as it could
        // not be written afterwards.
        writeFile(path, "die alte Datei");
        QVERIFY(readOnly ? disk.makeReadOnly() : disk.fill());
        // Listed after the disk has been prepared, so anything that step leaves behind counts as
        // already there. Hidden names are included to catch a temporary file left by the failed
        // write.
        const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
        smallScene();
        m_form->engine_render();
        answerDialogsWith(path);
        if (picture)
            commands().exportPicture();
        else
            commands().save();
        const QStringList told = m_dialogs->told();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("konnte nicht gespeichert werden.")) &&
                     told[0].contains(reason),
                 qPrintable(told[0]));
        QCOMPARE(fileBytes(path), QByteArray("die alte Datei"));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    void overwritesAnExistingFileWhole() {
        const QString path = m_dir->filePath("old.3df");
        // Far longer than the new text, so a write that did not cut the old file would leave a
        // tail of x behind it.
        writeFile(path, QByteArray(100000, 'x'));
        smallScene();
        answerDialogsWith(path);
        commands().save();
        QCOMPARE(fileBytes(path), kSmallSceneFile);
        QCOMPARE(filesInDir(), QStringList{"old.3df"});
    }

    void openReadsTheFileAndDraws() {
        const QString path = m_dir->filePath("small.3df");
        writeFile(path, kSmallSceneFile);
        // Ten points beforehand, so that finding three shows the old scene was replaced and not
        // added to.
        manyPoints(10);
        state().view.acc_x = 12;
        state().view.disp_x = 12;
        answerDialogsWith(path);
        commands().open();
        QCOMPARE(state().scene.num_points, 3);
        QCOMPARE(state().scene.num_lines, 2);
        // The file holds only .333333333333333, yet this passes: QCOMPARE allows doubles a
        // relative difference of about 1e-12, and the lost digits amount to about 1e-15.
        QCOMPARE(state().scene.object_points[3].z, 1.0 / 3.0);
        QCOMPARE(state().view.view_matrix, identityMatrix());
        // The blank stands where a minus sign would.
        QCOMPARE(m_form->figureX()->text(), QStringLiteral(" 0°"));
        QCOMPARE(commands().lastFolder(), m_dir->path());

        // What is on screen is the frame of the loaded scene.
        EngineState expected = state();
        renderFrame(expected);
        QCOMPARE(state().picture.back_buffer, expected.picture.back_buffer);
    }

    void openRefusesWhatIsNoModel_data() {
        QTest::addColumn<QByteArray>("content"); // empty: the name is a folder
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Differs from a real model file only in the case of its first word, so the magic has to
        // match in case as well.
        QTest::newRow("wrong magic") << QByteArray("3dfilemodel<S>0</S>") << "Error Loading File!"
                                     << "The specified file is not a 3D wireframe model, or is "
                                        "corrupt.";
        QTest::newRow("a folder") << QByteArray() << "Torvelin"
                                  << "konnte nicht gelesen werden.";
    }
    void openRefusesWhatIsNoModel() {
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QString path = m_dir->filePath("model.3df");
        // An empty content column makes the path a folder, which exists but can't be read as a
        // file.
        if (content.isEmpty())
            QVERIFY(QDir(m_dir->path()).mkdir("model.3df"));
        else
            writeFile(path, content);
        smallScene();
        // A view away from rest, so that a refused file which still reset the view would show up
        // below.
        const Matrix before = rotation_matrix(10, 10);
        state().view.view_matrix = before;
        answerDialogsWith(path);
        commands().open();
        const QList<ScriptedDialogs::Call> told = m_dialogs->callsOf(ScriptedDialogs::Kind::Tell);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].caption, title);
        // Only the end is compared, so a row can give the message without whatever comes before
        // it, such as the path in the temporary folder.
        QVERIFY2(told[0].text.endsWith(message), qPrintable(told[0].text));
        QCOMPARE(told[0].icon, widgets::MessageIcon::Warning);
        QCOMPARE(state().scene.num_points, 3);
        QCOMPARE(state().view.view_matrix, before);
    }

    void newEmptiesTheSceneAndRestoresTheView() {
        smallScene();
        m_form->opt_movXY()->setChecked(true);
        // Set after the option button, so these values hold whatever checking the button has done
        // to the state.
        state().view.rotXY = false;
        state().view.movXY = true;
        state().view.acc_x = 5;
        state().view.acc_y = 7;
        state().view.view_matrix = translation_matrix(5, 7, 0);
        m_form->engine_render();

        commands().newScene();
        QCOMPARE(state().scene.num_points, 0);
        QCOMPARE(state().scene.num_lines, 0);
        // An emptied scene keeps two slots in these arrays although its counts are 0. Use
        // num_points and num_lines, never size(), to learn how many entries are in use.
        QCOMPARE(state().scene.line_list.size(), std::size_t(2));
        QCOMPARE(state().frame.world_points.size(), std::size_t(2));
        QVERIFY(state().view.rotXY && !state().view.movXY && !state().view.movXZ);
        QVERIFY(m_form->opt_movXY()->isChecked());            // the option buttons are left alone
        // reset_stats fills the matrix with zeros, so in the opposite order the view would end
        // with a matrix that maps every point to zero.
        QCOMPARE(state().view.view_matrix, identityMatrix()); // restore follows reset_stats
        QCOMPARE(state().view.acc_x, 0.0);
        // Shows the same order: reset_stats by itself leaves a plain "0", without the blank and
        // the degree sign.
        QCOMPARE(m_form->figureY()->text(), QStringLiteral(" 0°"));

        EngineState empty = state();
        renderFrame(empty);
        QCOMPARE(state().picture.back_buffer, empty.picture.back_buffer);
    }

    // The frame as a bitmap or a PNG: the name's own extension decides, and a name typed
    // without one takes the chosen filter's (the first filter's with "All Files"). Read back
    // by Qt and by ImageMagick, the picture is the frame.
    void exportWritesTheFrame_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("format");
        const QString bmp = "Windows Bitmaps (*.bmp)", png = "PNG-Bilder (*.png)",
                      all = "All Files (*)";
        QTest::newRow("bitmap, no extension") << "bild" << bmp << "bild.bmp"
                                              << "BMP";
        QTest::newRow("PNG, no extension") << "bild" << png << "bild.png"
                                           << "PNG";
        QTest::newRow("all files, no extension") << "bild" << all << "bild.bmp"
                                                 << "BMP";
        QTest::newRow("PNG typed under the bitmap filter") << "bild.png" << bmp << "bild.png"
                                                           << "PNG";
        // The extension is recognised in capitals, and the name is written exactly as typed.
        QTest::newRow("capital extension") << "BILD.PNG" << all << "BILD.PNG"
                                           << "PNG";
        QTest::newRow("bitmap typed under the PNG filter") << "bild.bmp" << png << "bild.bmp"
                                                           << "BMP";
    }
    void exportWritesTheFrame() {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QString, format);
        smallScene();
        state().view.view_scale = 40; // lines across the picture
        m_form->engine_render();
        answerDialogsWith(m_dir->filePath(typed));
        // Goes with the name queued above it: together they are the answer to one save dialog.
        m_dialogs->chosenFilters << filter;
        commands().exportPicture();

        QCOMPARE(asked(), QList<FileDialogKind>{FileDialogKind::SavePicture});
        QCOMPARE(m_dialogs->calls.first().filters,
                 QStringLiteral("Windows Bitmaps (*.bmp);;PNG-Bilder (*.png);;All Files (*)"));
        // Exactly one file, so neither a second one under the typed name nor a temporary one may
        // remain.
        QCOMPARE(filesInDir(), QStringList{written});
        const QString path = m_dir->filePath(written);
        // Looks at the first bytes, so a PNG written under a bitmap's name, or the reverse, is
        // noticed. The hex escape ends before the P, which is no hex digit.
        QVERIFY(fileBytes(path).startsWith(format == "PNG" ? "\x89PNG" : "BM"));
        QImage read(path, format.toLatin1().constData());
        QCOMPARE(read.size(), QSize(569, 449));
        // QImage's comparison also wants equal pixel formats, and a reader may choose another one,
        // so the picture is converted to the buffer's format first.
        QCOMPARE(read.convertToFormat(QImage::Format_RGB32), state().picture.back_buffer);
        // The two pixels that ImageMagick is asked about must differ, otherwise a picture of one
        // colour would pass the check below.
        QVERIFY(state().picture.back_buffer.pixel(0, 0) !=
                state().picture.back_buffer.pixel(1, 1)); // border

        // ImageMagick reads the same picture: its kind, size and the pixels of two places.
        if (QStandardPaths::findExecutable("identify").isEmpty()) QSKIP("no ImageMagick");
        QProcess identify;
        identify.start("identify", {"-format", "%m %w %h %[pixel:p{0,0}] %[pixel:p{1,1}]", path});
        QVERIFY(identify.waitForFinished(20000));
        const auto colour = [](QRgb c) {
            return QStringLiteral("srgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
        };
        // ImageMagick may print plain colours by name. "PNG 569 449 white black" becomes "PNG 569
        // 449 srgb(255,255,255) srgb(0,0,0)", the form that colour() builds.
        const QString said =
            QString::fromUtf8(identify.readAllStandardOutput())
                .replace(QStringLiteral("white"), QStringLiteral("srgb(255,255,255)"))
                .replace(QStringLiteral("black"), QStringLiteral("srgb(0,0,0)"));
        // ImageMagick names the bitmap that Qt writes after its header's version.
        QCOMPARE(said, QStringLiteral("%1 569 449 %2 %3")
                           .arg(format == "PNG" ? "PNG" : "BMP3",
                                colour(state().picture.back_buffer.pixel(0, 0)),
                                colour(state().picture.back_buffer.pixel(1, 1))));
    }

    // A model saved as "rohr7" is written as "rohr7.3df", which "&Öffnen" lists and reads.
    void savedModelTakesItsExtension() {
        smallScene();
        answerDialogsWith(m_dir->filePath("rohr7"));
        commands().save();
        QCOMPARE(filesInDir(), QStringList{"rohr7.3df"});
        // Empties the scene, so the three points at the end can only come from the file.
        m_form->actionNew()->trigger();
        answerDialogsWith(m_dir->filePath("rohr7.3df"));
        commands().open();
        QCOMPARE(state().scene.num_points, 3);
        QVERIFY(m_dialogs->told().isEmpty());
    }
};

// The widgets need a full QApplication, which this macro creates. The .moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestModelFileCommands)
#include "tst_modelfile_commands.moc"
