// The 3D view's file menu: a new scene, open and save model files, export the picture.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace widgets {
class Dialogs;
}

namespace engine {

class Form1;
class frm_Progress;
struct EngineState;

enum class FileDialogKind { OpenModel, SaveModel, SavePicture };

// Belongs to the view window and works on its scene. A cancelled file dialog ends the command
// with nothing read or written.
class ModelFileCommands : public QObject {
    Q_OBJECT
  public:
    ModelFileCommands(Form1& view, EngineState& state, widgets::Dialogs& dialogs);

    void newScene();      // "&Neu"
    void open();          // "&Öffnen"
    void save();          // "&Speichern"
    void exportPicture(); // "Export &Bild"

    QString lastFolder() const { return m_lastFolder; }
    frm_Progress* progressWindow(); // created on first save

    // The dialogs' filters, in the form Qt's file dialogs take them.
    static QString filterFor(FileDialogKind kind);
    // `name` with the extension of `filter` (one of `filters`) when it has none.
    static QString withExtension(const QString& name, const QString& filter,
                                 const QString& filters);

  private:
    QString choose(FileDialogKind kind);
    bool buildTextWithProgress(QByteArray& text);
    void tell(const QString& message);

    Form1& m_view;
    EngineState& m_state;
    widgets::Dialogs& m_dialogs;
    frm_Progress* m_progress = nullptr;
    QString m_lastFolder; // shared by all three dialogs for the rest of the run
    bool m_busy = false;  // a save or load is running and lets input through
};

} // namespace engine
