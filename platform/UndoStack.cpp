// The undo stack: steps done and taken back, merged and dropped when they have become empty.
#include "platform/UndoStack.h"

namespace undo {

// Commands form a tree in which a parent owns its children and forwards undo and redo to them. The
// stack owns the top-level commands in one vector, split by m_index: those before it are done,
// those from it on can be redone. A push runs the step, cuts off the redoable tail, then merges
// the step into its predecessor, drops it or appends it. Views follow through the signals that
// announce() sends.
Command::Command(Command* parent) : Command(QString(), parent) {}

Command::Command(const QString& text, Command* parent) {
    setText(text);
    // The parent takes ownership, so a child has to be created with new and not deleted elsewhere.
    if (parent) parent->m_children.emplace_back(this);
}

Command::~Command() = default;

void Command::undo() {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        (*it)->undo();
}

void Command::redo() {
    for (const auto& child : m_children)
        child->redo();
}

bool Command::mergeWith(const Command*) {
    return false;
}

void Command::setText(const QString& text) {
    m_text = text;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    m_actionText = lineEnd < 0 ? text : text.left(lineEnd);
}

const Command* Command::child(int index) const {
    return index >= 0 && index < childCount() ? m_children[size_t(index)].get() : nullptr;
}

Stack::Stack(QObject* parent) : QObject(parent) {}

Stack::~Stack() = default;

void Stack::push(Command* pushed) {
    std::unique_ptr<Command> command(pushed);
    // redo() may itself mark the step obsolete, hence the second check before it is appended.
    if (!command->isObsolete()) command->redo();
    // The steps taken back are gone once a new one is done.
    m_commands.resize(size_t(m_index));
    Command* last = m_index > 0 ? m_commands.back().get() : nullptr;
    // The merged step has already run, so mergeWith() only has to absorb its effect; the step is
    // deleted on return.
    if (last && last->id() != -1 && last->id() == command->id() && last->mergeWith(command.get())) {
        if (last->isObsolete()) {
            m_commands.pop_back();
            setIndex(m_index - 1);
        } else {
            announce();
        }
        return;
    }
    if (command->isObsolete()) return;
    m_commands.push_back(std::move(command));
    setIndex(m_index + 1);
}

void Stack::undo() {
    if (m_index == 0) return;
    const int at = m_index - 1;
    Command* command = m_commands[size_t(at)].get();
    if (!command->isObsolete()) command->undo();
    // With index 3 of 5, step 2 is erased, 4 remain, and index 2 then points at the former step 3.
    if (command->isObsolete()) m_commands.erase(m_commands.begin() + at);
    setIndex(at);
}

void Stack::redo() {
    if (m_index == count()) return;
    const int at = m_index;
    Command* command = m_commands[size_t(at)].get();
    if (!command->isObsolete()) command->redo();
    if (command->isObsolete()) {
        m_commands.erase(m_commands.begin() + at);
        announce(); // the steps after it moved up
        return;
    }
    setIndex(at + 1);
}

void Stack::clear() {
    m_commands.clear();
    m_index = 0;
    announce();
}

QString Stack::undoText() const {
    return m_index > 0 ? m_commands[size_t(m_index - 1)]->actionText() : QString();
}

QString Stack::redoText() const {
    return m_index < count() ? m_commands[size_t(m_index)]->actionText() : QString();
}

const Command* Stack::command(int index) const {
    return index >= 0 && index < count() ? m_commands[size_t(index)].get() : nullptr;
}

void Stack::setIndex(int index) {
    m_index = index;
    announce();
}

void Stack::announce() {
    emit indexChanged(m_index);
    emit canUndoChanged(canUndo());
    emit undoTextChanged(undoText());
    emit canRedoChanged(canRedo());
    emit redoTextChanged(redoText());
}

} // namespace undo
