// The calibration window: target legs of a 90-degree test bend, then radius and stretch.
#include "workshop/ui/Einstellung.h"

#include "bend/TubeLimits.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FocusWatch.h"
#include "platform/widgets/Metrics.h"
#include "platform/widgets/NumberFields.h"
#include "platform/widgets/WindowKeys.h"
#include "workshop/ui/CalibrationSketch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace workshop {

// Takes the measures of a 90-degree test bend and turns them into target legs, then into a
// corrected radius and stretch. The arithmetic lies in calibrationStart() and
// calibrationCorrect(); texts() collects the form for them and showTexts() puts their answer back.
// start() has to run before korrektur(), which refuses while the first target label holds no
// number. Each refusal comes before a computed value is written to the form or the job. A
// correction that passes goes to the job given by workOn(), if there is one, and out through the
// signals in either case.
Einstellung::Einstellung(widgets::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Einstellung Maschinendaten"));
    setObjectName(QStringLiteral("Einstellung"));

    auto* grid = new QGridLayout;
    int row = 0;
    // Fills columns 0 and 1 and leaves column 2 free for the measured values further down. It
    // returns the caption so that a caller can hide it together with its field.
    const auto addRow = [&](const QString& label, QWidget* value) {
        auto* caption = new QLabel(label, this);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
        return caption;
    };
    m_am = field("am");
    addRow(QStringLiteral("Ausgangslänge Material in mm.:"), m_am);
    m_d = field("d");
    addRow(QStringLiteral("Rohrdurchmesser in mm.:"), m_d);
    m_r = field("r");
    addRow(QStringLiteral("Biegeradius (neutrale Fase) in mm.:"), m_r);
    m_sb = field("sb");
    addRow(QStringLiteral("Start Biegung bei Markierung mm.:"), m_sb);

    // The arc's length is worked with but not shown.
    m_s = field("s");
    m_s->setReadOnly(true);
    QLabel* sCaption = addRow(QStringLiteral("gestr.Länge in mm.:"), m_s);
    // Hidden, not left out: texts() still reads this field and showTexts() still writes it, so the
    // value carries over from START to Korrektur. The caption has to go too, or it would stand
    // there without a field.
    m_s->hide();
    sCaption->hide();

    auto* heading = new QLabel(QStringLiteral("Soll-Maße nach Biegung 90° in mm.:"), this);
    grid->addWidget(heading, row++, 0, 1, 3);

    QFont bold = font();
    bold.setBold(true);
    m_sm1 = new QLabel(this);
    m_sm1->setObjectName(QStringLiteral("sm1"));
    m_sm2 = new QLabel(this);
    m_sm2->setObjectName(QStringLiteral("sm2"));
    m_im1 = field("im1");
    m_im2 = field("im2");
    for (QLabel* target : {m_sm1, m_sm2}) {
        target->setFont(bold);
        target->setMinimumWidth(70);
    }
    // Only the last call of each group advances the row, so caption, target and measured value
    // stand side by side.
    grid->addWidget(new QLabel(QStringLiteral("Länge Maß 1 aussen-aussen in mm.:"), this), row, 0);
    grid->addWidget(m_sm1, row, 1);
    grid->addWidget(m_im1, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Länge Maß 2 aussen-aussen in mm.:"), this), row, 0);
    grid->addWidget(m_sm2, row, 1);
    grid->addWidget(m_im2, row++, 2);
    // This field is not part of CalibrationTexts: showTexts() leaves it alone, and korrektur()
    // reads it separately for the springback.
    m_wm = field("wm");
    m_wm->setToolTip(QStringLiteral("leer lassen, wenn nicht gemessen"));
    grid->addWidget(new QLabel(QStringLiteral("Winkel nach Entlasten gemessen in °:"), this), row,
                    0);
    grid->addWidget(m_wm, row++, 2);
    // Measured values replace whatever the field held.
    for (QLineEdit* measured : {m_im1, m_im2, m_wm})
        widgets::FocusWatch::on(measured)->setSelectAllOnEntry(true);

    m_start = new QPushButton(QStringLiteral("START"), this);
    m_korrektur = new QPushButton(QStringLiteral("Korrektur"), this);
    m_zurueck = new QPushButton(QStringLiteral("ZURÜCK"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_start, m_korrektur, m_zurueck}) {
        // The object name is the caption itself, so rewording a button also changes the name it is
        // found by.
        button->setObjectName(button->text());
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(m_start, &QPushButton::clicked, this, &Einstellung::start);
    connect(m_korrektur, &QPushButton::clicked, this, &Einstellung::korrektur);
    connect(m_zurueck, &QPushButton::clicked, this, &Einstellung::zurueck);
    // Enter after the test piece's data gives the targets; Enter after the measures corrects.
    // Escape is "ZURÜCK", as the title bar's close box.
    widgets::EnterPresses::install({m_am, m_d, m_r, m_sb}, m_start);
    widgets::EnterPresses::install({m_im1, m_im2, m_wm}, m_korrektur);
    widgets::closeOnEscape(this);

    // Every field of the test piece takes a number, and says at once when its text is none.
    m_numberFields = new widgets::NumberFields(this);
    // The arc's length is left out because it is read-only. The names hold umlauts as UTF-8 bytes,
    // hence fromUtf8() wherever they are used; read as Latin-1, "Länge" would come out garbled.
    const std::pair<QLineEdit*, const char*> named[] = {{m_am, "Ausgangslänge Material"},
                                                        {m_d, "Rohrdurchmesser"},
                                                        {m_r, "Biegeradius (neutrale Fase)"},
                                                        {m_sb, "Start Biegung bei Markierung"},
                                                        {m_im1, "Länge Maß 1"},
                                                        {m_im2, "Länge Maß 2"},
                                                        {m_wm, "Winkel nach Entlasten"}};
    for (const auto& [edit, name] : named)
        m_numberFields->add(edit, QString::fromUtf8(name));
    m_fieldStatus = m_numberFields->makeStatusLine(this);

    auto* sketch = new QLabel(this);
    sketch->setPixmap(testPieceSketch());

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    // Takes up the spare height beside the sketch, so the buttons and the status line stay at the
    // bottom.
    left->addStretch(1);
    left->addLayout(buttons);
    left->addWidget(m_fieldStatus);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(sketch, 0, Qt::AlignTop);
    // Ties the window to its layout's size hint: the user cannot resize it, but it still grows
    // when its content needs more room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The window owns the field as its parent. The width never falls below 90: a computed width of 74
// gives 90, one of 120 stays 120.
QLineEdit* Einstellung::field(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(std::max(90, widgets::fieldWidth(edit, widgets::kWidestMeasure)));
    return edit;
}

// Only these two texts change; targets from an earlier START stay in their labels until the next
// one.
void Einstellung::takeTube_data(const QString& radius, const QString& diameter) {
    m_r->setText(radius);
    m_d->setText(diameter);
}

// The job is not owned. The pointer is a QPointer and turns null if the job is destroyed, after
// which korrektur() only emits its signals. Radius and diameter are copied once, so later changes
// in the job show here only after another call.
void Einstellung::workOn(bend::JobDocument& job) {
    m_job = &job;
    takeTube_data(job.radiusText(), job.diameterText());
}

// The values are matched to the members by position. As all of them are texts, a swapped pair
// would compile without complaint and feed the calculation wrong numbers.
CalibrationTexts Einstellung::texts() const {
    return {m_am->text(),  m_d->text(),   m_r->text(),   m_sb->text(), m_s->text(),
            m_sm1->text(), m_sm2->text(), m_im1->text(), m_im2->text()};
}

// Overwrites the user's entries as well as the computed values, so a calculation has to hand back
// the inputs it did not change, or they would be lost from the form.
void Einstellung::showTexts(const CalibrationTexts& t) {
    m_am->setText(t.am);
    m_d->setText(t.d);
    m_r->setText(t.r);
    m_sb->setText(t.sb);
    m_s->setText(t.s);
    m_sm1->setText(t.sm1);
    m_sm2->setText(t.sm2);
    m_im1->setText(t.im1);
    m_im2->setText(t.im2);
}

QString Einstellung::fieldStatus() const {
    return m_fieldStatus->text();
}

// `what` becomes the second line of the message and tells the user what was not done. The focus
// then goes to the field at fault.
bool Einstellung::fieldsHold(const QString& what) {
    QLineEdit* bad = m_numberFields->firstBad();
    if (!bad) return true;
    m_dialogs.tell(this, QLatin1String(kProgramTitle),
                   m_numberFields->line() + QLatin1Char('\n') + what,
                   widgets::MessageIcon::Warning);
    bad->setFocus(Qt::OtherFocusReason);
    return false;
}

// The check covers every registered field, so a mistyped leg or angle stops START too, although
// the targets do not need it.
void Einstellung::start() {
    if (!fieldsHold(QStringLiteral("Es wurden keine Soll-Maße berechnet."))) return;
    // Targets of a piece whose measures are not all given would be empty or made of nothing:
    // the empty fields are named and nothing is computed.
    QStringList missing;
    QLineEdit* first = nullptr;
    const std::pair<QLineEdit*, const char*> needed[] = {{m_am, "Ausgangslänge Material"},
                                                         {m_d, "Rohrdurchmesser"},
                                                         {m_r, "Biegeradius (neutrale Fase)"},
                                                         {m_sb, "Start Biegung bei Markierung"}};
    // A field of blanks counts as empty. With diameter and start mark empty, the message lists
    // both names, separated by a comma, and the focus goes to the diameter, the first one found.
    for (const auto& [edit, name] : needed)
        if (edit->text().trimmed().isEmpty()) {
            missing << QStringLiteral("„%1“").arg(QString::fromUtf8(name));
            if (!first) first = edit;
        }
    if (first) {
        m_dialogs.tell(this, QLatin1String(kProgramTitle),
                       QStringLiteral("Für die Soll-Maße fehlt: %1.\nEs wurden keine Soll-Maße "
                                      "berechnet.")
                           .arg(missing.join(QStringLiteral(", "))),
                       widgets::MessageIcon::Warning);
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    showTexts(calibrationStart(texts()));
}

// The order matters: whatever can refuse comes first, then the form and the job are written, then
// the signals and the report follow.
void Einstellung::korrektur() {
    // The main window's edit is taken first, so the correction lands on the job as typed.
    if (m_job && !m_job->commitPendingEdit()) return;
    if (!fieldsHold(QStringLiteral("Biegeradius und Materialstreckung bleiben unverändert.")))
        return;
    // Without targets, or without a radius found, the correction would empty the main window's
    // bend radius: the user's radius would be gone. Nothing is changed then and the window
    // stays open, saying what is missing.
    if (!num::fromText(m_sm1->text())) {
        m_dialogs.tell(this, QLatin1String(kProgramTitle),
                       QStringLiteral("Zuerst „START“ drücken: ohne Soll-Maße gibt es nichts zu "
                                      "korrigieren.\nBiegeradius und Materialstreckung bleiben "
                                      "unverändert."),
                       widgets::MessageIcon::Warning);
        return;
    }
    // The result is only held here; nothing is shown or stored until it has passed the two checks
    // below.
    const CalibrationResult result = calibrationCorrect(texts());
    if (result.radius.isEmpty()) {
        m_dialogs.tell(this, QLatin1String(kProgramTitle),
                       QStringLiteral("Der Ist-Radius lässt sich nicht berechnen: "
                                      "„Biegeradius“ und „Länge Maß 1“ müssen Zahlen sein.\n"
                                      "Biegeradius und Materialstreckung bleiben unverändert."),
                       widgets::MessageIcon::Warning);
        return;
    }
    // A result no tube can have is a measuring or typing slip: the job keeps its tube data.
    if (const std::optional<QString> problem =
            bend::tubeDataProblem(num::fromText(result.radius), num::fromText(m_d->text()),
                                  num::fromText(result.stretch))) {
        // The three texts are filled in by one arg() call, so a percent sign inside one of them is
        // not taken for a placeholder. The lone "%" after "%2" has no digit behind it and is
        // printed as it stands.
        m_dialogs.tell(this, QLatin1String(kProgramTitle),
                       QStringLiteral("Die Korrektur ergibt Biegeradius Ist = %1, "
                                      "Materialstreckung = %2 %.\n%3\nBiegeradius und "
                                      "Materialstreckung bleiben unverändert; bitte die Maße "
                                      "prüfen.")
                           .arg(result.radius, result.stretch, *problem),
                       widgets::MessageIcon::Warning);
        return;
    }
    showTexts(result.texts);
    // The job gets its own diameter back: the one in this form serves the calculation and the
    // check but is not carried over.
    if (m_job) m_job->setTubeData(result.radius, m_job->diameterText(), result.stretch);
    emit correction(result.radius, result.stretch);
    // Without a point there is neither the extra line in the report nor the signal. By the rule
    // given at springbackFound, 87° measured means setting 93° on the machine.
    const std::optional<bend::SpringbackPoint> point = testBendSpringback(m_wm->text());
    QString message = result.message;
    if (point)
        message += QStringLiteral("\nRückfederung: für 90° an der Maschine %1° einstellen.")
                       .arg(num::toText(point->machine));
    m_dialogs.tell(this, QLatin1String(kProgramTitle), message, widgets::MessageIcon::Information);
    if (point) emit springbackFound(*point);
    // Hiding keeps the texts for the next calibration. It comes before the request for the main
    // window, so this window is already out of the way.
    hide();
    emit mainWindowWanted();
}

// Writes nothing to the job, but a correction made earlier stays in it.
void Einstellung::zurueck() {
    close();
}

} // namespace workshop
