// The program's undo stack and its steps, on Qt Core alone: the command line, which keeps no
// steps, links no graphics library for it.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace undo {

// One step that can be taken back. A step with children undoes them in reverse order and
// redoes them in order, unless it overrides undo() and redo().
class Command {
  public:
    explicit Command(Command* parent = nullptr);
    explicit Command(const QString& text, Command* parent = nullptr);
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual void undo();
    virtual void redo();
    // Steps of the same id other than -1 may be merged into the one before on the stack.
    virtual int id() const { return -1; }
    // Takes `other` into this step; false leaves both as they are.
    virtual bool mergeWith(const Command* other);

    QString text() const { return m_text; }
    // The text up to its first line break, for a menu entry.
    QString actionText() const { return m_actionText; }
    void setText(const QString& text);

    // A step that has become empty or failed: the stack drops it.
    bool isObsolete() const { return m_obsolete; }
    void setObsolete(bool obsolete) { m_obsolete = obsolete; }

    int childCount() const { return int(m_children.size()); }
    const Command* child(int index) const;

  private:
    QString m_text;
    QString m_actionText;
    bool m_obsolete = false;
    std::vector<std::unique_ptr<Command>> m_children;
};

// The steps done, and those taken back that can be done again. A pushed step is done (its
// redo runs) and replaces every step taken back.
class Stack : public QObject {
    Q_OBJECT
  public:
    explicit Stack(QObject* parent = nullptr);
    ~Stack() override;

    // Takes ownership; the step may be merged into the one before and deleted.
    void push(Command* command);
    void undo();
    void redo();
    void clear();

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < count(); }
    QString undoText() const;
    QString redoText() const;
    int count() const { return int(m_commands.size()); }
    // How many steps are done: the next undo takes back step index() - 1.
    int index() const { return m_index; }
    const Command* command(int index) const;

  signals:
    void indexChanged(int index);
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    void undoTextChanged(const QString& text);
    void redoTextChanged(const QString& text);

  private:
    void setIndex(int index);
    void announce();

    std::vector<std::unique_ptr<Command>> m_commands;
    int m_index = 0;
};

} // namespace undo
