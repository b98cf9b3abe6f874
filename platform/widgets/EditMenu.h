// The "Bearbeiten" menu of a window: "Rückgängig" and "Wiederholen" on an undo stack.
#pragma once

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QString;
class QWidget;

namespace db {
class Cursor;
}

namespace undo {
class Stack;
}

namespace widgets {

struct UndoActions {
    QAction* undo = nullptr;
    QAction* redo = nullptr;
};

// "Rückgängig" (Strg+Z) and "Wiederholen" (Strg+Y, also Strg+Umschalt+Z) on `stack`, each
// naming the step it takes back or does again and enabled only while there is one; their keys
// work anywhere in `window`, which owns them. `beforeStep` runs before each step (the field
// being typed in is committed); false leaves the step undone, for the user has been told why.
UndoActions addUndoActions(undo::Stack* stack, QWidget* window, std::function<bool()> beforeStep);

// Adds "Bearbeiten" to `bar` with "Rückgängig" (Strg+Z) and "Wiederholen" (Strg+Y, also
// Strg+Umschalt+Z), each naming the step it takes back or does again and enabled only while
// there is one. The keys work anywhere in `window`. `beforeStep` as above.
QMenu* addEditMenu(QMenuBar* bar, undo::Stack* stack, QWidget* window,
                   std::function<bool()> beforeStep = {});

// A text field keeps Strg+Z and Strg+Y for typing of its own to take back; the text fields of
// `window` (call it once they are made) let the keys through to the menu while they have none.
void letUndoKeysThrough(QWidget* window);

// The undo of a window that edits one table through `view`: its row steps recorded on `stack`
// (db::recordRowSteps, named `added` and `changed`), "Rückgängig" and "Wiederholen" with a row
// still being typed in stored before each step, and the keys let through its text fields (call
// it once they are made).
void addRowUndo(db::Cursor* view, undo::Stack* stack, QWidget* window, const QString& added,
                const QString& changed);

} // namespace widgets
