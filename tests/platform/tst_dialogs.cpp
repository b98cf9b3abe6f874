// Qt's dialogs behind the dialog door: the boxes and file dialogs it opens, as a user sees them.
#include "platform/widgets/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace widgets;

// Puts real modal dialogs on screen through `QtDialogs`, acts as the user inside them, and checks
// both what was shown and what the call answered. The dialog calls block, so a test first queues a
// handler on a zero timer, then makes the call, and compares afterwards. The handler runs in the
// dialog's own event loop, copies what it sees into locals of the waiting test, and then ends the
// dialog or lets it end. The metatype declarations let the enums travel through the data tables to
// `QFETCH`.
Q_DECLARE_METATYPE(widgets::QuestionButtons)
Q_DECLARE_METATYPE(widgets::DefaultAnswer)
Q_DECLARE_METATYPE(widgets::MessageIcon)
Q_DECLARE_METATYPE(widgets::Overwrite)
Q_DECLARE_METATYPE(widgets::FileDialogLook)

class TstDialogs : public QObject {
    Q_OBJECT

    QtDialogs m_dialogs;
    // Parent of the dialogs in these tests, shared by them and shown once in `initTestCase`. As a
    // member it is built with the test object, after `QTEST_MAIN` has created the `QApplication`
    // that a widget needs.
    QWidget m_owner;

    // Runs `handle` on the modal dialog as soon as it is up; the dialog call itself blocks.
    template <class Dialog> void whenOpen(std::function<void(Dialog*)> handle) {
        // The timer can fire only once an event loop runs, which here is the one inside the dialog
        // call, so this must be queued before that call. `handle` is copied into the lambda
        // because the parameter is gone by then; the locals it captured by reference still live,
        // as their test is waiting in the call.
        QTimer::singleShot(0, this, [handle] {
            // The timer may fire before the dialog has become the active modal window, so this
            // keeps processing events until it has. The cast gives null for a modal window of
            // another type too, so the handler gets only the kind of dialog it asked for.
            QTRY_VERIFY(qobject_cast<Dialog*>(QApplication::activeModalWidget()));
            handle(qobject_cast<Dialog*>(QApplication::activeModalWidget()));
        });
    }

  private slots:
    void initTestCase() {
        m_owner.show();
        // A failure in `initTestCase` keeps the tests from running, so no dialog is opened over an
        // owner that never reached the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&m_owner));
    }

    // The buttons, picture and default of each question; Enter gives the default's answer.
    void ask_data() {
        QTest::addColumn<QuestionButtons>("buttons");
        QTest::addColumn<DefaultAnswer>("preset");
        // Buttons and icons are kept as plain ints, which need no metatype of their own and
        // compare directly with the values the handler casts.
        QTest::addColumn<int>("shown"); // QMessageBox::StandardButtons
        QTest::addColumn<int>("icon");  // QMessageBox::Icon
        QTest::addColumn<bool>("enter");
        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        QTest::newRow("Ja/Nein, Nein preset") << QuestionButtons::YesNo << DefaultAnswer::No
                                              << yesNo << int(QMessageBox::Question) << false;
        QTest::newRow("Ja/Nein, Ja preset") << QuestionButtons::YesNo << DefaultAnswer::Yes << yesNo
                                            << int(QMessageBox::Question) << true;
        // `DefaultAnswer` serves both pairs of buttons: Yes stands for OK here and No for Cancel.
        // This pair is also expected without a picture, while the Yes/No rows expect the question
        // mark.
        QTest::newRow("OK/Abbrechen, OK preset") << QuestionButtons::OkCancel << DefaultAnswer::Yes
                                                 << okCancel << int(QMessageBox::NoIcon) << true;
        QTest::newRow("OK/Abbrechen, Abbrechen preset")
            << QuestionButtons::OkCancel << DefaultAnswer::No << okCancel
            << int(QMessageBox::NoIcon) << false;
    }
    void ask() {
        QFETCH(QuestionButtons, buttons);
        QFETCH(DefaultAnswer, preset);
        QFETCH(int, shown);
        QFETCH(int, icon);
        QFETCH(bool, enter);
        QString title, text;
        int seenButtons = 0;
        // No icon has the value -1, whereas `NoIcon` is 0. A handler that never ran therefore
        // cannot pass for a box without a picture.
        int seenIcon = -1;
        QWidget* parent = nullptr;
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            seenButtons = int(box->standardButtons());
            seenIcon = int(box->icon());
            parent = box->parentWidget();
            // Goes to the box and not to a button, so the dialog itself has to pick its default
            // button. It comes last because it ends the box, and with it the blocked `ask` call.
            QTest::keyClick(box, Qt::Key_Return);
        });
        const bool answer = m_dialogs.ask(&m_owner, QStringLiteral("Titel"),
                                          QStringLiteral("Frage?"), buttons, preset);
        QCOMPARE(title, QStringLiteral("Titel"));
        QCOMPARE(text, QStringLiteral("Frage?"));
        QCOMPARE(parent, &m_owner);
        QCOMPARE(seenButtons, shown);
        QCOMPARE(seenIcon, icon);
        // With No preset, Enter must give false, and with Yes preset true; the answer thus proves
        // which button was the default.
        QCOMPARE(answer, enter);
    }

    // A choice shows its answers as buttons in order, then "Abbrechen"; Enter takes the first,
    // a click the one clicked, Escape none.
    void choose_data() {
        QTest::addColumn<int>("press"); // -2: Enter, -1: Escape, else the button clicked
        QTest::addColumn<int>("answer");
        // Enter has to land on index 0, the first answer, without any preset being passed to
        // `choose`.
        QTest::newRow("Enter") << -2 << 0;
        QTest::newRow("second clicked") << 1 << 1;
        // Two answers are offered, at positions 0 and 1, so position 2 is the added cancel button.
        // It must give -1 like Escape, not its own position.
        QTest::newRow("Abbrechen clicked") << 2 << -1;
        QTest::newRow("Escape") << -1 << -1;
    }
    void choose() {
        QFETCH(int, press);
        QFETCH(int, answer);
        QString title, text;
        QStringList shown;
        int icon = -1;
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = int(box->icon());
            // The buttons as laid out, left to right.
            QList<QAbstractButton*> buttons = box->buttons();
            // The order of `buttons()` need not be the order on screen, so they are sorted by
            // their global x. This gives `shown` its meaning, and also `press`, which indexes the
            // sorted list below.
            std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* button : buttons)
                shown << button->text();
            if (press == -2)
                QTest::keyClick(box, Qt::Key_Return);
            else if (press == -1)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                buttons[press]->click();
        });
        const int chosen = m_dialogs.choose(&m_owner, QStringLiteral("Titel"),
                                            QStringLiteral("Welche?"), {"1500 mm", "1,5 mm"});
        QCOMPARE(title, QStringLiteral("Titel"));
        QCOMPARE(text, QStringLiteral("Welche?"));
        QCOMPARE(icon, int(QMessageBox::Question));
        // Only the two sizes were passed in; the third text shows that `choose` adds the cancel
        // button itself and puts it last.
        QCOMPARE(shown, (QStringList{"1500 mm", "1,5 mm", "Abbrechen"}));
        QCOMPARE(chosen, answer);
    }

    // A question whose buttons say what they do: their texts, the warning sign, and the
    // answer of Enter (the preset button) and of Escape (always the second button).
    void askNamed_data() {
        QTest::addColumn<DefaultAnswer>("preset");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        // Enter follows the preset: the second button answers false, the first true.
        QTest::newRow("Enter, second preset") << DefaultAnswer::No << int(Qt::Key_Return) << false;
        QTest::newRow("Enter, first preset") << DefaultAnswer::Yes << int(Qt::Key_Return) << true;
        // Pairs Escape with the first button preset, where Enter would give true. The false
        // expected here can therefore come only from Escape itself, not from the default button.
        QTest::newRow("Escape, first preset") << DefaultAnswer::Yes << int(Qt::Key_Escape) << false;
    }
    void askNamed() {
        QFETCH(DefaultAnswer, preset);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QStringList texts;
        int seenIcon = -1;
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                texts << button->text();
            seenIcon = int(box->icon());
            // The key travels through the table as an int and is turned back into a `Qt::Key`
            // here. The texts and the icon are read first, since the key closes the box.
            QTest::keyClick(box, Qt::Key(key));
        });
        const bool named =
            m_dialogs.askNamed(&m_owner, QStringLiteral("Titel"), QStringLiteral("Was nun?"),
                               QStringLiteral("Weiter"), QStringLiteral("Beenden"), preset);
        // The order of the buttons is left open here, so the texts are sorted before comparing and
        // "Beenden" comes first whatever the layout.
        texts.sort();
        QCOMPARE(texts, (QStringList{"Beenden", "Weiter"}));
        QCOMPARE(seenIcon, int(QMessageBox::Warning));
        QCOMPARE(named, answer);
    }

    // A question that can settle by itself: its answers as buttons in order, Enter the first;
    // an answer that is not taken keeps the box up as it is, Escape gives the escape answer,
    // and once `settled` says so the box closes with no answer.
    void askUntilSettled() {
        QList<int> answered;
        // Read by `settled` through its reference capture. It stays false during the whole first
        // run, so that run can end only through an answer.
        bool free = false;
        SelfSettlingQuestion question;
        question.caption = QStringLiteral("Titel");
        question.text = QStringLiteral("Gesperrt.");
        question.answers = {"Erneut versuchen", "Neu", "Beenden"};
        // An index into `answers`: 2 is "Beenden", the answer Escape must give.
        question.escapeAnswer = 2;
        question.pollMs = 20;
        question.settled = [&] { return free; };
        // The return value says whether the answer is taken. Index 0 returns false and must leave
        // the box open; 1 and 2 return true and end the question.
        question.answered = [&](int answer) {
            answered << answer;
            return answer != 0; // "Erneut versuchen" finds it still locked
        };

        QStringList shown;
        bool upAfterRetry = false;
        // Asks only for a `QDialog` and looks for push buttons among its children, so the test
        // does not require the box to be a `QMessageBox`.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
            QDialog* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
            std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QPushButton* button : buttons)
                shown << button->text();
            QTest::keyClick(box, Qt::Key_Return);
            // Lets pending events run before the box is looked at, so that a close still waiting
            // in the queue would be noticed.
            QCoreApplication::processEvents();
            upAfterRetry = box->isVisible() && QApplication::activeModalWidget() == box;
            // Ends the first run. Without it the call below would go on blocking, because the
            // answer given by Enter was refused and `free` is still false.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The call blocks inside the macro, so the handler had to be queued above. The result is
        // 2, the escape answer, and not the refused 0.
        QCOMPARE(m_dialogs.askUntilSettled(&m_owner, question), 2);
        QCOMPARE(shown, (QStringList{"Erneut versuchen", "Neu", "Beenden"}));
        QVERIFY(upAfterRetry);
        // Enter reported 0 and was refused, then Escape reported 2. Escape thus passes through
        // `answered` like a pressed button.
        QCOMPARE(answered, (QList<int>{0, 2}));

        // The same question runs a second time. The list is emptied so that it can show that no
        // answer was reported in this run.
        answered.clear();
        QString text;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
            text = QApplication::activeModalWidget()->findChildren<QLabel*>().last()->text();
            // No key or click follows. Setting the flag is all the handler does, so the box can
            // close only because `settled` is asked again while it is up.
            free = true;
        });
        QCOMPARE(m_dialogs.askUntilSettled(&m_owner, question), kSettledByItself);
        QCOMPARE(text, QStringLiteral("Gesperrt."));
        QVERIFY(answered.isEmpty());
        // A box left open here would still be the active modal window and could be taken for the
        // next test's own.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Each kind of message maps to its own picture. The row without one expects `NoIcon`, a real
    // value that differs from the -1 that `seenIcon` starts with.
    void tell_data() {
        QTest::addColumn<MessageIcon>("kind");
        QTest::addColumn<int>("icon"); // QMessageBox::Icon
        QTest::newRow("none") << MessageIcon::None << int(QMessageBox::NoIcon);
        QTest::newRow("information") << MessageIcon::Information << int(QMessageBox::Information);
        QTest::newRow("warning") << MessageIcon::Warning << int(QMessageBox::Warning);
    }
    void tell() {
        QFETCH(MessageIcon, kind);
        QFETCH(int, icon);
        QString title, text;
        int seenButtons = 0;
        int seenIcon = -1;
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            seenButtons = int(box->standardButtons());
            seenIcon = int(box->icon());
            // Ends the box through its OK button, found by its standard role and not by its text,
            // which may be translated.
            box->button(QMessageBox::Ok)->click();
        });
        m_dialogs.tell(&m_owner, QStringLiteral("Torvelin"), QStringLiteral("Gesagt."), kind);
        QCOMPARE(title, QStringLiteral("Torvelin"));
        QCOMPARE(text, QStringLiteral("Gesagt."));
        // Compares the whole set of buttons, so a second standard button beside OK would fail as
        // well.
        QCOMPARE(seenButtons, int(QMessageBox::Ok));
        QCOMPARE(seenIcon, icon);
    }

    // The database's words stay out of the message's text, in the part the user may open.
    void tellWithDetails() {
        QString text, details;
        int seenIcon = -1;
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            details = box->detailedText();
            seenIcon = int(box->icon());
            // A `QMessageBox` with detailed text also carries a button that unfolds it, so OK is
            // picked by name to be sure the box closes.
            box->button(QMessageBox::Ok)->click();
        });
        m_dialogs.tellWithDetails(
            &m_owner, QStringLiteral("Torvelin"), QStringLiteral("Nicht gespeichert."),
            QStringLiteral("1, table x already exists"), MessageIcon::Warning);
        // An exact comparison, so the text would fail if the details were appended to it.
        QCOMPARE(text, QStringLiteral("Nicht gespeichert."));
        QCOMPARE(details, QStringLiteral("1, table x already exists"));
        QCOMPARE(seenIcon, int(QMessageBox::Warning));
    }

    // The save dialog's flags as asked for; the name chosen comes back.
    void saveFileName_data() {
        QTest::addColumn<Overwrite>("overwrite");
        QTest::addColumn<FileDialogLook>("look");
        // The base row; each of the two below changes one of the settings, so a wrong flag points
        // to the argument behind it.
        QTest::newRow("asks, native allowed") << Overwrite::Ask << FileDialogLook::Native;
        QTest::newRow("replaces, native allowed") << Overwrite::Replace << FileDialogLook::Native;
        QTest::newRow("asks, Qt's own") << Overwrite::Ask << FileDialogLook::QtOwn;
    }
    void saveFileName() {
        QFETCH(Overwrite, overwrite);
        QFETCH(FileDialogLook, look);
        QTemporaryDir dir;
        const QString start = dir.filePath(QStringLiteral("vorschlag.csv"));
        // Neither file is ever created. With `Overwrite::Ask` an existing file would bring up a
        // second box on accepting, and nothing here would answer it.
        const QString chosen = dir.filePath(QStringLiteral("gewaehlt.csv"));
        QString title, offered;
        QStringList filters;
        bool confirms = false, qtOwn = false, saving = false;
        whenOpen<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            // `value(0)` gives an empty string when nothing is selected, where indexing would
            // fail. It must be read before `selectFile` below replaces the suggestion.
            offered = dialog->selectedFiles().value(0);
            filters = dialog->nameFilters();
            // Both Qt options are worded as "don't", so asking before an overwrite means that this
            // one is unset, while Qt's own dialog means that the next one is set.
            confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            qtOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            dialog->selectFile(chosen);
            // `accept` is protected in `QFileDialog` but public in `QDialog`, hence the cast. The
            // call is virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        const QString name = m_dialogs.saveFileName(
            &m_owner, QStringLiteral("Speichern"), start,
            QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)"), overwrite, look);
        QCOMPARE(name, chosen);
        QCOMPARE(title, QStringLiteral("Speichern"));
        QCOMPARE(offered, start);
        // The filter was passed as one string; the double semicolon splits it into two entries.
        QCOMPARE(filters, (QStringList{"CSV-Dateien (*.csv)", "Alle Dateien (*)"}));
        QVERIFY(saving);
        QCOMPARE(confirms, overwrite == Overwrite::Ask);
        QCOMPARE(qtOwn, look == FileDialogLook::QtOwn);
    }

    // The open dialog takes only an existing file; cancelled, it answers with no name.
    void openFileName() {
        QTemporaryDir dir;
        QString title;
        bool existingOnly = false;
        whenOpen<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            // The mode that takes one existing file and the accept mode are separate settings in
            // Qt, so both are needed to tell this from a save dialog.
            existingOnly = dialog->fileMode() == QFileDialog::ExistingFile &&
                           dialog->acceptMode() == QFileDialog::AcceptOpen;
            // Cancels the dialog, so the call returns although `dir` holds no file to choose.
            dialog->reject();
        });
        const QString name = m_dialogs.openFileName(&m_owner, QStringLiteral("Öffnen"), dir.path(),
                                                    QStringLiteral("Alle (*)"));
        QCOMPARE(title, QStringLiteral("Öffnen"));
        QVERIFY(existingOnly);
        QVERIFY(name.isEmpty());
    }
};

// Creates a full `QApplication`, which widgets and dialogs need. The moc file is included below
// because the `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
