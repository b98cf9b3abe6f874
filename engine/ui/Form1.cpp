// The 3D view window: the picture with mouse turning and moving, scale, view angles, menus.
#include "engine/ui/Form1.h"

#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "engine/ViewFit.h"
#include "engine/ui/FrmRotate.h"
#include "engine/ui/ModelFileCommands.h"
#include "platform/NumberText.h"
#include "platform/PointerSource.h"
#include "platform/widgets/WindowKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

constexpr int kPictureWidth = 569;
constexpr int kPictureHeight = 449;
constexpr int kPictureLeft = 10;

QLabel* figureLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    label->setAutoFillBackground(false); // transparent: the window shows through
    return label;
}

} // namespace

// ---- picture ----

PictureBox::PictureBox(const EngineState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    // Every pixel comes from the back buffer, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves reach the handler with or without a button held
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& frame = m_state.picture.back_buffer;
    if (frame.isNull())
        painter.fillRect(rect(), Qt::white); // no frame drawn yet
    else
        painter.drawImage(0, 0, frame); // the whole frame in one piece, never half drawn
    m_shown = m_drawn;
}

void PictureBox::mousePressEvent(QMouseEvent*) {
    emit mouse_down();
}
void PictureBox::mouseMoveEvent(QMouseEvent*) {
    emit mouseMove();
}
void PictureBox::mouseReleaseEvent(QMouseEvent*) {
    emit mouseUp();
}

// ---- window ----

Form1::Form1(EngineState& state, widgets::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      m_state(state) {
    setWindowTitle(QStringLiteral("Torvelin - Engine"));
    buildControls();
    buildMenus();
    m_fileCommands = new ModelFileCommands(*this, m_state, dialogs);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // fixed single border
    widgets::closeOnEscape(this); // as the close box: hidden, and the main window comes back
    startUp();
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing hides the view like "Ende" (QMainWindow's default); the scene stays.
    QMainWindow::closeEvent(event);
    emit closing();
}

void Form1::buildControls() {
    auto* central = new QWidget(this);
    central->setFixedSize(790, 550);
    setCentralWidget(central);

    m_picture = new PictureBox(m_state, central);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setGeometry(0, 10, kPictureWidth, kPictureHeight); // moved into place at start-up
    connect(m_picture, &PictureBox::mouse_down, this, &Form1::pictureMouseDown);
    connect(m_picture, &PictureBox::mouseMove, this, &Form1::pictureMouseMove);
    connect(m_picture, &PictureBox::mouseUp, this, &Form1::pictureMouseUp);

    // A line about what the picture shows, e.g. why a tube is shown only in part; on the
    // picture, so it is read where the tube is missing, and hidden while it is empty.
    m_notice = new QLabel(central);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setWordWrap(true); // a long line goes on below, never past the picture's edge
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notice->setGeometry(kPictureLeft + 6, 14, kPictureWidth - 12, 20);
    QPalette noticePalette = m_notice->palette();
    noticePalette.setColor(QPalette::WindowText, QColor(255, 200, 0));
    m_notice->setPalette(noticePalette);
    m_notice->hide();

    // Column right of the picture. The options only take effect at the next mouse-down.
    auto* rotation = new QGroupBox(QStringLiteral("Rotation"), central);
    rotation->setGeometry(590, 10, 190, 80);
    m_option1 = new QRadioButton(QStringLiteral("Objekt ändern"));
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option2 = new QRadioButton(QStringLiteral("Perspektive ändern"));
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setChecked(true);
    auto* rotationLayout = new QVBoxLayout(rotation);
    rotationLayout->addWidget(m_option1);
    rotationLayout->addWidget(m_option2);

    auto* movement = new QGroupBox(QStringLiteral("Bewegung"), central);
    movement->setGeometry(590, 100, 190, 110);
    m_optRotXy = new QRadioButton(QStringLiteral("Objekt drehen (XY)"));
    m_optMovXy = new QRadioButton(QStringLiteral("Objekt verschieben (XY)"));
    m_optMovXz = new QRadioButton(QStringLiteral("Objekt verschieben (XZ)"));
    m_optRotXy->setObjectName(QStringLiteral("opt_rotXY"));
    m_optMovXy->setObjectName(QStringLiteral("opt_movXY"));
    m_optMovXz->setObjectName(QStringLiteral("opt_movXZ"));
    m_optRotXy->setChecked(true);
    auto* movementLayout = new QVBoxLayout(movement);
    movementLayout->addWidget(m_optRotXy);
    movementLayout->addWidget(m_optMovXy);
    movementLayout->addWidget(m_optMovXz);

    // Row below the picture: the figures, the bend stepper, the scale.
    const int row = 10 + kPictureHeight + 10;
    auto* xCaption = new QLabel(QStringLiteral("X - Axis"), central);
    xCaption->setGeometry(kPictureLeft, row, 90, 18);
    m_figureX = figureLabel(central);
    m_figureX->setGeometry(kPictureLeft, row + 20, 90, 20);
    auto* yCaption = new QLabel(QStringLiteral("Y - Axis"), central);
    yCaption->setGeometry(kPictureLeft + 100, row, 90, 18);
    m_figureY = figureLabel(central);
    m_figureY->setGeometry(kPictureLeft + 100, row + 20, 90, 20);

    // The bend stepper (a number field between two arrow buttons) goes here.
    m_stepperArea = new QWidget(central);
    m_stepperArea->setGeometry(kPictureLeft + 210, row, 150, 42);
    m_stepLine = new QLabel(central);
    m_stepLine->setObjectName(QStringLiteral("stepLine"));
    m_stepLine->setGeometry(kPictureLeft + 210, row + 42, 790 - kPictureLeft - 220, 16);

    auto* scaleCaption = new QLabel(QStringLiteral("Maßstab"), central);
    scaleCaption->setGeometry(kPictureLeft + 380, row, 150, 18);
    m_sldScale = new QSlider(Qt::Horizontal, central);
    m_sldScale->setObjectName(QStringLiteral("sld_Scale"));
    m_sldScale->setGeometry(kPictureLeft + 380, row + 20, 150, 22);
    m_sldScale->setRange(-50, 8);
    m_sldScale->setValue(0);
    m_sldScale->setSingleStep(1);
    m_sldScale->setPageStep(2);
    m_scaleLabel = new QLabel(QStringLiteral("1:1"), central);
    m_scaleLabel->setGeometry(kPictureLeft + 540, row + 20, 60, 20);
    // Every change of the value counts, whether dragged, clicked in the track or keyed.
    connect(m_sldScale, &QSlider::valueChanged, this, &Form1::scaleChanged);

    auto* maker = new QLabel(QStringLiteral("Rohrbiegetechnik – 3D-Ansicht"), central);
    maker->setGeometry(kPictureLeft, 525, 400, 18);
    QPalette grey = maker->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    maker->setPalette(grey);
}

void Form1::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    m_actNew = file->addAction(QStringLiteral("&Neu"));
    m_actNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_actOpen = file->addAction(QStringLiteral("&Öffnen"));
    m_actOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_actSave = file->addAction(QStringLiteral("&Speichern"));
    m_actSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_actExport = file->addAction(QStringLiteral("Export &Bild"));
    file->addSeparator();
    m_actEnd = file->addAction(QStringLiteral("Ende"));
    m_actEnd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(m_actEnd, &QAction::triggered, this, &QWidget::hide); // the main window stays

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Werkzeuge"));
    m_actRestore = tools->addAction(QStringLiteral("&Wiederherstellen"));
    connect(m_actRestore, &QAction::triggered, this, &Form1::restore);
    m_actViewAngles = tools->addAction(QStringLiteral("&Betrachtung"));
    connect(m_actViewAngles, &QAction::triggered, this, &Form1::showViewAngles);
    tools->addSeparator();
    m_actFit = tools->addAction(QStringLiteral("&Einpassen"));
    connect(m_actFit, &QAction::triggered, this, &Form1::fitToPicture);
    const char* views[4] = {"&Draufsicht", "&Vorderansicht", "&Seitenansicht", "&Isometrie"};
    for (int i = 0; i < 4; ++i) {
        m_actViews[i] = tools->addAction(QString::fromUtf8(views[i]));
        connect(m_actViews[i], &QAction::triggered, this, [this, i] { showStandardView(i); });
    }
    // "Objekt ändern" turns the model itself, whose own angles no view knows afterwards.
    connect(m_option1, &QRadioButton::toggled, this, [this](bool objectMode) {
        for (QAction* view : m_actViews)
            view->setEnabled(!objectMode);
    });

    QMenu* machine = menuBar()->addMenu(QStringLiteral("&Maschine"));
    m_actShowMachine = machine->addAction(QStringLiteral("zeige Maschine"));
    m_actShowMachine->setCheckable(true);
    m_actShowMachine->setChecked(true);
    m_actEditMachine = machine->addAction(QStringLiteral("bearbeiten/auswählen"));
}

void Form1::startUp() {
    engine_start_view(m_state, m_picture->width(), m_picture->height());
    m_picture->move(kPictureLeft, m_picture->y());
    reapply_view();
}

frm_Rotate* Form1::rotateDialog() {
    if (!m_rotate) m_rotate = new frm_Rotate(*this, this);
    return m_rotate;
}

double Form1::scaleFor(int sliderValue) {
    if (sliderValue > 0) return sliderValue;
    if (sliderValue < 0) return std::abs(1.0 / sliderValue);
    return 1;
}

void Form1::engine_render() {
    renderFrame(m_state);
    m_picture->frameDrawn();
    if (!m_pacing || !m_building || !m_sincePresent.isValid() ||
        m_sincePresent.nsecsElapsed() >= m_refreshNanos)
        presentFrame();
    else if (m_picture->framesDrawn() == m_picture->frameShown() + 1)
        m_picture->update(); // the first frame held back: shown at the window's next paint
}

void Form1::presentFrame() {
    // repaint, not update: the frame must reach the screen now, also in the middle of a
    // tube build that does not return to the event loop.
    m_picture->repaint();
    m_sincePresent.start();
    ++m_presented;
}

void Form1::paceFrames(bool on) {
    m_building = on;
    if (on) {
        const QScreen* screen = this->screen();
        const double hz = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
        m_refreshNanos = static_cast<qint64>(1e9 / hz);
    }
    if (!on && m_picture->frameShown() != m_picture->framesDrawn()) presentFrame();
}

std::uint64_t Form1::settingsKey() const {
    if (!m_rotate) return 0;
    const double angles[2] = {m_rotate->angleX(), m_rotate->angleY()};
    std::uint64_t key = 14695981039346656037ull; // FNV-1a over the two angles' bytes
    const auto* bytes = reinterpret_cast<const unsigned char*>(angles);
    for (std::size_t i = 0; i < sizeof angles; ++i)
        key = (key ^ bytes[i]) * 1099511628211ull;
    return key;
}

void Form1::show_stats() {
    EngineState& s = m_state;
    engine::show_stats(s);
    m_figureX->setText(s.view.figureX);
    m_figureY->setText(s.view.figureY);
}

void Form1::reset_stats() {
    EngineState& s = m_state;
    engine::reset_stats(s);
    m_figureX->setText(s.view.figureX);
    m_figureY->setText(s.view.figureY);
}

void Form1::showNotice(const QString& text) {
    m_buildNotice = text;
    layOutNotice();
}

void Form1::showContactNotice(const QString& text, const QString& details) {
    m_contactNotice = text;
    m_notice->setToolTip(details);
    layOutNotice();
}

void Form1::dropTubeNotices() {
    m_buildNotice.clear();
    m_contactNotice.clear();
    m_notice->setToolTip(QString());
    layOutNotice();
    emit sceneReplaced();
}

void Form1::layOutNotice() {
    QString text = m_buildNotice;
    if (!text.isEmpty() && !m_contactNotice.isEmpty()) text += QLatin1Char(' ');
    text += m_contactNotice;
    m_notice->setText(text);
    const int width = m_notice->width();
    m_notice->resize(width, std::max(20, m_notice->heightForWidth(width)));
    m_notice->setVisible(!text.isEmpty());
    m_notice->raise(); // above the picture, which is moved into place at start-up
}

void Form1::reapply_view() {
    frm_Rotate* dialog = rotateDialog();
    const bool bake = engine_apply_view_angles(m_state, dialog->angleX(), dialog->angleY());
    renderWithStats();
    if (bake) copyWorldIntoObject(m_state); // the model itself has turned
}

void Form1::restore() {
    EngineState& s = m_state;
    restore_world_points(s);
    engine_reset_view(s);
    renderWithStats();
}

void Form1::showViewAngles() {
    frm_Rotate* dialog = rotateDialog();
    dialog->show(); // modeless: the view stays usable while the dialog is open
    dialog->raise();
    dialog->activateWindow();
}

void Form1::fitToPicture() {
    if (m_state.drag.mouse_down) return;
    if (engine_fit_view(m_state, m_picture->width(), m_picture->height())) renderWithStats();
}

void Form1::showStandardView(int which) {
    if (m_state.drag.mouse_down || m_option1->isChecked()) return;
    const ViewAngles angles = standardViewAngles(static_cast<StandardView>(which));
    engine_set_view_angles(m_state, angles.x, angles.y);
    engine_fit_view(m_state, m_picture->width(), m_picture->height());
    renderWithStats();
}

// A drag: mouse-down starts from the view at rest, each move shows the view turned or moved
// by the cursor's travel since mouse-down, mouse-up commits it. Only the cursor's screen
// position counts, so a drag goes on outside the picture while the picture gets the moves.
// The picture keeps no retained image to switch on or off around a drag: every repaint
// copies the back buffer.

void Form1::pictureMouseDown() {
    DragOptions options;
    options.view_scale = scaleFor(m_sldScale->value());
    options.object_mode = m_option1->isChecked();
    options.rotXY = m_optRotXy->isChecked();
    options.movXY = m_optMovXy->isChecked();
    options.movXZ = m_optMovXz->isChecked();
    if (!engine_mouse_down(m_state, options)) return;
    renderWithStats();
    const QPoint p = pointer::position();
    engine_drag_started(m_state, {p.x(), p.y()});
}

void Form1::pictureMouseMove() {
    const QPoint p = pointer::position();
    if (!engine_mouse_move(m_state, {p.x(), p.y()})) return;
    renderWithStats();
    engine_move_done(m_state);
}

void Form1::pictureMouseUp() {
    engine_mouse_up(m_state);
    // No frame: the picture already shows the last move.
}

void Form1::scaleChanged(int value) {
    EngineState& s = m_state;
    if (value > 0)
        m_scaleLabel->setText(QStringLiteral("1:") + num::toText(value));
    else if (value < 0)
        m_scaleLabel->setText(num::toText(std::abs(value)) + QStringLiteral(":1"));
    else
        m_scaleLabel->setText(QStringLiteral("1:1"));
    s.view.view_scale = scaleFor(value);
    renderWithStats();
}

} // namespace engine
