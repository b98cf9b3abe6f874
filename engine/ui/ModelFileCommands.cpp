// The 3D view's file menu: a new scene, open and save model files, export the picture.
#include "engine/ui/ModelFileCommands.h"

#include "engine/Engine.h"
#include "engine/ModelFile.h"
#include "engine/ui/Form1.h"
#include "engine/ui/FrmProgress.h"
#include "platform/ProgramTitle.h"
#include "platform/SafeFile.h"
#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>

namespace engine {
namespace {

// How long the save may go without letting the abort question through.
constexpr qint64 kInputIntervalMs = 20;

QString shownName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

ModelFileCommands::ModelFileCommands(Form1& view, EngineState& state, widgets::Dialogs& dialogs)
    : QObject(&view), m_view(view), m_state(state), m_dialogs(dialogs) {
    connect(view.actionNew(), &QAction::triggered, this, &ModelFileCommands::newScene);
    connect(view.actionOpen(), &QAction::triggered, this, &ModelFileCommands::open);
    connect(view.actionSave(), &QAction::triggered, this, &ModelFileCommands::save);
    connect(view.actionExportPicture(), &QAction::triggered, this,
            &ModelFileCommands::exportPicture);
}

frm_Progress* ModelFileCommands::progressWindow() {
    if (!m_progress) m_progress = new frm_Progress(&m_view, m_dialogs);
    return m_progress;
}

QString ModelFileCommands::filterFor(FileDialogKind kind) {
    // "All Files" is "*": on this system a name need not have an extension.
    if (kind == FileDialogKind::SavePicture)
        return QStringLiteral("Windows Bitmaps (*.bmp);;PNG-Bilder (*.png);;All Files (*)");
    return QStringLiteral("3D Wireframe Models (*.3df);;All Files (*)");
}

QString ModelFileCommands::withExtension(const QString& name, const QString& filter,
                                         const QString& filters) {
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    // The chosen filter's extension; with "All Files" the first filter's.
    auto extensionOf = [](const QString& entry) {
        const qsizetype star = entry.indexOf(QStringLiteral("(*."));
        if (star < 0) return QString();
        const qsizetype end = entry.indexOf(QLatin1Char(')'), star);
        return entry.mid(star + 3, end - star - 3).section(QLatin1Char(' '), 0, 0);
    };
    QString extension = extensionOf(filter);
    if (extension.isEmpty()) extension = extensionOf(filters.section(QStringLiteral(";;"), 0, 0));
    if (extension.isEmpty()) return name;
    return name + (name.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + extension;
}

QString ModelFileCommands::choose(FileDialogKind kind) {
    // A name typed without extension takes the chosen filter's, so that "&Öffnen" lists the
    // file under its own filter; any other name is used as typed. Saving overwrites without
    // asking, as the save's own description of the command has it.
    const QString filters = filterFor(kind);
    QString name;
    if (kind == FileDialogKind::OpenModel) { // the open dialog accepts only existing files
        name = m_dialogs.openFileName(&m_view, QString(), m_lastFolder, filters);
    } else {
        QString chosen;
        name =
            withExtension(m_dialogs.saveFileNameAndFilter(&m_view, QString(), m_lastFolder, filters,
                                                          chosen, widgets::Overwrite::Replace),
                          chosen, filters);
    }
    if (!name.isEmpty()) m_lastFolder = QFileInfo(name).absolutePath();
    return name;
}

void ModelFileCommands::tell(const QString& message) {
    m_dialogs.tell(&m_view, kProgramTitle, message, widgets::MessageIcon::Warning);
}

void ModelFileCommands::newScene() {
    if (m_busy) return;
    engine_clear_scene(m_state); // both counts 0; lines and world points cut to slots 0 and 1
    m_state.view.rotXY = true;   // the option buttons stay as they are
    m_state.view.movXY = m_state.view.movXZ = false;
    m_view.reset_stats();
    m_view.restore();
    m_view.engine_render();   // a frame starts with the filled and outlined background
    m_view.dropTubeNotices(); // a note on a tube shown in part no longer applies
}

void ModelFileCommands::open() {
    if (m_busy) return;
    const QString name = choose(FileDialogKind::OpenModel);
    if (name.isEmpty()) return;
    m_busy = true; // input goes through while reading, but no second file command
    const auto done = qScopeGuard([this] { m_busy = false; });
    const auto letInputThrough = [] { QCoreApplication::processEvents(); };
    ReadFailure why = ReadFailure::None;
    const std::optional<QByteArray> text = read_file_text(name, &why, letInputThrough);
    if (!text) {
        tell(why == ReadFailure::TooLarge
                 ? QStringLiteral("Die Datei \"%1\" ist zu groß für ein Drahtmodell.")
                       .arg(shownName(name))
                 : QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.")
                       .arg(shownName(name)));
        return;
    }

    LoadOptions options;
    options.letInputThrough = letInputThrough;
    if (load_model_text(m_state, *text, options) == LoadResult::NotAModel) {
        m_dialogs.tell(&m_view, QStringLiteral("Error Loading File!"),
                       QStringLiteral("The specified file is not a 3D wireframe model, "
                                      "or is corrupt."),
                       widgets::MessageIcon::Warning);
        return;
    }
    m_view.dropTubeNotices(); // the scene is the file's now
    m_view.renderWithStats();
}

bool ModelFileCommands::buildTextWithProgress(QByteArray& text) {
    frm_Progress* progress = progressWindow();
    progress->start();
    QElapsedTimer sinceInput;
    sinceInput.start();
    // The text comes from a copy: input that runs for the abort question cannot change it.
    std::optional<QByteArray> built =
        buildModelText(snapshotModel(m_state), [&](qint64 written, qint64 total) {
            const float percent = static_cast<float>(written) / static_cast<float>(total) * 100;
            const bool moved = progress->setProgress(percent);
            if (moved || sinceInput.elapsed() >= kInputIntervalMs) {
                QCoreApplication::processEvents();
                sinceInput.restart();
            }
            return !progress->save_cancelled();
        });
    progress->hide();
    if (!built) return false;
    text = std::move(*built);
    return true;
}

void ModelFileCommands::save() {
    if (m_busy) return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });

    // The view comes to rest, so the stored points are written as built or baked.
    restore_world_points(m_state);
    engine_reset_view(m_state);
    m_view.renderWithStats();

    QByteArray text;
    if (!buildTextWithProgress(text)) return; // aborted: nothing is written
    const QString name = choose(FileDialogKind::SaveModel);
    if (name.isEmpty()) return;

    // Written beside the old file and renamed over it only when complete, so a failed write
    // leaves an existing file as it was.
    QString why;
    if (!files::writeWhole(name, text + "\r\n", why))
        tell(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\n%2")
                 .arg(shownName(name), why));
}

void ModelFileCommands::exportPicture() {
    if (m_busy) return;
    const QString name = choose(FileDialogKind::SavePicture);
    if (name.isEmpty()) return;

    // The last frame as the picture shows it: the back buffer copied into an image of the
    // picture's size.
    const QSize size = m_view.Picture1()->size();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage(
            QPoint(0, 0), m_state.picture.back_buffer,
            QRect(QPoint(0, 0), size).intersected(m_state.picture.back_buffer.rect()));
    }
    // A PNG when the name says so, else the bitmap the command has always written.
    const char* format =
        QFileInfo(name).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? "PNG"
                                                                                         : "BMP";
    QString why;
    const bool written = files::writeWhole(
        name, [&](QIODevice& device) { return picture.save(&device, format); }, why);
    if (!written)
        tell(QStringLiteral("Das Bild \"%1\" konnte nicht gespeichert werden.\n%2")
                 .arg(shownName(name), why));
}

} // namespace engine
