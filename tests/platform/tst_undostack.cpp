// The undo stack: order of steps and their parts, merging, steps that became empty, the texts.
#include "platform/UndoStack.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A step that writes what it does into a shared log; its value, when it merges, is added up.
class Logged : public undo::Command {
  public:
    Logged(QStringList& log, const QString& name, int id = -1, undo::Command* parent = nullptr)
        : undo::Command(name, parent), m_log(log), m_id(id) {}
    void undo() override { m_log << QStringLiteral("undo ") + text(); }
    void redo() override { m_log << QStringLiteral("redo ") + text(); }
    int id() const override { return m_id; }
    bool mergeWith(const undo::Command* other) override {
        const auto* logged = static_cast<const Logged*>(other);
        m_merged += 1 + logged->m_merged;
        // Merged with its own reversal ("-" after "+"), nothing is left of the step.
        if (logged->text() == QStringLiteral("-")) setObsolete(true);
        return true;
    }
    int merged() const { return m_merged; }

  private:
    QStringList& m_log;
    int m_id;
    int m_merged = 0;
};

// A step whose undo the file refuses: it marks itself obsolete.
class Refused : public Logged {
  public:
    using Logged::Logged;
    void undo() override { setObsolete(true); }
};

} // namespace

class TstUndoStack : public QObject {
    Q_OBJECT
  private slots:
    void stepsAndTheirParts() {
        QStringList log;
        undo::Stack stack;
        auto* whole = new undo::Command(QStringLiteral("Zeile löschen\nmit Spalten"));
        new Logged(log, QStringLiteral("a"), -1, whole);
        new Logged(log, QStringLiteral("b"), -1, whole);
        stack.push(whole);
        QCOMPARE(log, QStringList({"redo a", "redo b"}));
        QCOMPARE(stack.undoText(), QStringLiteral("Zeile löschen"));
        QCOMPARE(whole->childCount(), 2);
        stack.push(new Logged(log, QStringLiteral("c")));
        log.clear();
        stack.undo();
        stack.undo();
        // Parts are taken back in reverse order.
        QCOMPARE(log, QStringList({"undo c", "undo b", "undo a"}));
        QVERIFY(!stack.canUndo());
        QCOMPARE(stack.redoText(), QStringLiteral("Zeile löschen"));
        stack.redo();
        QCOMPARE(stack.index(), 1);
        // A new step replaces what was taken back: "c" can no longer be done again.
        stack.push(new Logged(log, QStringLiteral("d")));
        QCOMPARE(stack.count(), 2);
        QVERIFY(!stack.canRedo());
        QCOMPARE(stack.command(1)->text(), QStringLiteral("d"));
        stack.undo(); // still the steps' own, not freed
        stack.undo();
        stack.undo(); // nothing more: no effect
        QCOMPARE(stack.index(), 0);
    }

    void merging() {
        QStringList log;
        undo::Stack stack;
        stack.push(new Logged(log, QStringLiteral("+"), 7));
        stack.push(new Logged(log, QStringLiteral("+"), 7));
        stack.push(new Logged(log, QStringLiteral("x"), 8)); // another kind: its own step
        stack.push(new Logged(log, QStringLiteral("+"), 7));
        QCOMPARE(stack.count(), 3);
        QCOMPARE(static_cast<const Logged*>(stack.command(0))->merged(), 1);
        // Never merged into a step that was taken back.
        stack.undo();
        stack.push(new Logged(log, QStringLiteral("+"), 7));
        QCOMPARE(stack.count(), 3);
        QCOMPARE(static_cast<const Logged*>(stack.command(2))->merged(), 0);
        // A merge that leaves nothing removes the step.
        stack.push(new Logged(log, QStringLiteral("-"), 7));
        QCOMPARE(stack.count(), 2);
        QCOMPARE(stack.index(), 2);
        QCOMPARE(stack.undoText(), QStringLiteral("x"));
        // Steps without an id never merge.
        stack.push(new Logged(log, QStringLiteral("y")));
        stack.push(new Logged(log, QStringLiteral("y")));
        QCOMPARE(stack.count(), 4);
    }

    void stepsThatBecameEmpty() {
        QStringList log;
        undo::Stack stack;
        auto* empty = new Logged(log, QStringLiteral("leer"));
        empty->setObsolete(true);
        stack.push(empty); // never done, never kept
        QCOMPARE(stack.count(), 0);
        QVERIFY(log.isEmpty());
        stack.push(new Logged(log, QStringLiteral("a")));
        stack.push(new Refused(log, QStringLiteral("abgelehnt")));
        stack.push(new Logged(log, QStringLiteral("b")));
        stack.undo();
        stack.undo(); // refused: it leaves the stack, "b" stays to be done again
        QCOMPARE(stack.count(), 2);
        QCOMPARE(stack.index(), 1);
        QCOMPARE(stack.undoText(), QStringLiteral("a"));
        QCOMPARE(stack.redoText(), QStringLiteral("b"));
    }

    // The edit menus follow these signals for their texts and whether they can be chosen.
    void told() {
        QStringList log;
        undo::Stack stack;
        QSignalSpy canUndo(&stack, &undo::Stack::canUndoChanged);
        QSignalSpy undoText(&stack, &undo::Stack::undoTextChanged);
        QSignalSpy redoText(&stack, &undo::Stack::redoTextChanged);
        stack.push(new Logged(log, QStringLiteral("a")));
        QCOMPARE(canUndo.last().first().toBool(), true);
        QCOMPARE(undoText.last().first().toString(), QStringLiteral("a"));
        stack.undo();
        QCOMPARE(canUndo.last().first().toBool(), false);
        QCOMPARE(redoText.last().first().toString(), QStringLiteral("a"));
        stack.clear();
        QCOMPARE(redoText.last().first().toString(), QString());
        QCOMPARE(stack.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstUndoStack)
#include "tst_undostack.moc"
