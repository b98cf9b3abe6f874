// "Bearbeiten" with "Rückgängig" and "Wiederholen", and Strg+Z let through fields with no typing.
#include "platform/widgets/EditMenu.h"
#include "platform/Cursor.h"
#include "platform/RowCommands.h"
#include "platform/UndoStack.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace widgets {

namespace {

// A text field takes Strg+Z and Strg+Y for its own typing even when it has none; this lets
// the keys through to the window's menu then, so they always do something.
class FieldUndoKeys : public QObject {
  public:
    using QObject::QObject;

  protected:
    // ShortcutOverride comes before the key press and asks the focused field whether it wants the
    // key itself; returning false leaves that answer to the field.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        // Strg+Y is tested by itself because a desktop's redo bindings may lack it, while
        // addUndoActions binds it on every desktop; both places must know the same keys.
        const bool redo = key->matches(QKeySequence::Redo) ||
                          key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
        if (!undo && !redo) return false;
        // Stays false for a read-only field. Undo and redo are judged apart: after typing with
        // nothing taken back, Strg+Z belongs to the field, but Strg+Y goes to the window.
        bool own = false;
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            own = !line->isReadOnly() && (undo ? line->isUndoAvailable() : line->isRedoAvailable());
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            own = !text->isReadOnly() && (undo ? text->document()->isUndoAvailable()
                                               : text->document()->isRedoAvailable());
        return !own; // eaten unaccepted: the window's shortcut runs
    }
};

} // namespace

// One filter serves all fields and is deleted with the window. The search covers nested children
// too, but only those that exist at the time of the call.
void letUndoKeysThrough(QWidget* window) {
    auto* filter = new FieldUndoKeys(window);
    for (QLineEdit* line : window->findChildren<QLineEdit*>())
        line->installEventFilter(filter);
    for (QPlainTextEdit* text : window->findChildren<QPlainTextEdit*>())
        text->installEventFilter(filter);
}

UndoActions addUndoActions(undo::Stack* stack, QWidget* window, std::function<bool()> beforeStep) {
    auto* undo = new QAction(QStringLiteral("Rückgängig"), window);
    undo->setObjectName(QStringLiteral("menuRueckgaengig"));
    undo->setShortcut(QKeySequence::Undo);
    auto* redo = new QAction(QStringLiteral("Wiederholen"), window);
    redo->setObjectName(QStringLiteral("menuWiederholen"));
    // Strg+Y always, beside whatever the desktop calls redo; twice the same key would be
    // ambiguous and do nothing.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::ControlModifier | Qt::Key_Y)};
    // Where the desktop lists Strg+Y and Strg+Umschalt+Z, the first is skipped as already present
    // and the list ends with two keys, Strg+Y in front.
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(key)) redoKeys << key;
    redo->setShortcuts(redoKeys);
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action); // the keys work while no menu is open
    }

    // Rereads the whole state from the stack, so it does not matter which signal calls it or how
    // often. It holds both actions as plain pointers, so neither may be deleted on its own while
    // the stack still signals.
    const auto follow = [stack, undo, redo] {
        const QString undoText = stack->undoText();
        const QString redoText = stack->redoText();
        undo->setText(undoText.isEmpty() ? QStringLiteral("Rückgängig")
                                         : QStringLiteral("Rückgängig: ") + undoText);
        redo->setText(redoText.isEmpty() ? QStringLiteral("Wiederholen")
                                         : QStringLiteral("Wiederholen: ") + redoText);
        undo->setEnabled(stack->canUndo());
        redo->setEnabled(stack->canRedo());
    };
    // The signals report later changes only; a stack that already holds steps needs this first
    // call.
    follow();
    QObject::connect(stack, &undo::Stack::indexChanged, undo, follow);
    QObject::connect(stack, &undo::Stack::canUndoChanged, undo, follow);
    QObject::connect(stack, &undo::Stack::canRedoChanged, undo, follow);
    QObject::connect(stack, &undo::Stack::undoTextChanged, undo, follow);
    QObject::connect(stack, &undo::Stack::redoTextChanged, undo, follow);
    // An empty beforeStep lets every step run. Otherwise it runs first, and undo() works on the
    // stack as beforeStep left it. Both actions keep a copy of the function, so state they are to
    // share must be captured by pointer or reference.
    QObject::connect(undo, &QAction::triggered, stack, [stack, beforeStep] {
        if (!beforeStep || beforeStep()) stack->undo();
    });
    QObject::connect(redo, &QAction::triggered, stack, [stack, beforeStep] {
        if (!beforeStep || beforeStep()) stack->redo();
    });
    return {undo, redo};
}

QMenu* addEditMenu(QMenuBar* bar, undo::Stack* stack, QWidget* window,
                   std::function<bool()> beforeStep) {
    QMenu* menu = bar->addMenu(QStringLiteral("Bearbeiten"));
    menu->setObjectName(QStringLiteral("menuBearbeiten"));
    // The menu shows the same action objects that carry the window's keys; the window owns them,
    // not the menu.
    const UndoActions actions = addUndoActions(stack, window, std::move(beforeStep));
    menu->addAction(actions.undo);
    menu->addAction(actions.redo);
    return menu;
}

void addRowUndo(db::Cursor* view, undo::Stack* stack, QWidget* window, const QString& added,
                const QString& changed) {
    db::recordRowSteps(view, stack, window, added, changed);
    // Returns true whether or not a row was pending, so this hook never holds a step back. The
    // view is captured as a plain pointer and must live as long as the actions can be triggered.
    addUndoActions(stack, window, [view] {
        if (view->isDirty()) view->update();
        return true;
    });
    letUndoKeysThrough(window);
}

} // namespace widgets
