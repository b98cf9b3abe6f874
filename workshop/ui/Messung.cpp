// The comparison window of a measured part: its grid, tolerance fields and buttons.
#include "workshop/ui/Messung.h"

#include "platform/NumberText.h"
#include "platform/widgets/AccessKeys.h"
#include "platform/widgets/NumberFields.h"
#include "platform/widgets/WindowKeys.h"
#include "workshop/MeasurementReport.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace workshop {

namespace {

// Sets a measured part against the job row by row, colours each measured value by two tolerances
// typed in the window and sums the result up in a verdict line. showComparison stores the
// comparison, and fill rebuilds the grid and the verdict from it, from the tolerance fields and
// from the text about the correction. fill runs again when a tolerance is edited or the correction
// is taken, taken back or redone. Corrections and reports are only asked for by signal; the caller
// tells the outcome of a correction through the three correction methods.
const QColor kGood(200, 236, 200);
const QColor kBad(246, 190, 190);

// The order is tied to fill: column 0 is the row number, then each group g takes three columns
// from 1 + 3 * g for design, measured and difference. For g = 1 these are 4, 5 and 6, the Rotation
// columns.
const QStringList kCaptions{
    QStringLiteral("Nr"),      QStringLiteral("Vorschub Soll"), QStringLiteral("Vorschub Ist"),
    QStringLiteral("Abw. mm"), QStringLiteral("Rotation Soll"), QStringLiteral("Rotation Ist"),
    QStringLiteral("Abw. °"),  QStringLiteral("Biegung Soll"),  QStringLiteral("Biegung Ist"),
    QStringLiteral("Abw. °")};

// The item has no owner until setItem hands it to the table, so each one made here must be placed.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

Messung::Messung(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Messung vergleichen"));
    setObjectName(QStringLiteral("messung"));

    m_sourceLine = new QLabel(this);
    m_sourceLine->setObjectName(QStringLiteral("quelle"));
    m_numberFields = new widgets::NumberFields(this);
    m_feedTolerance = new QLineEdit(num::toText(bend::Tolerances{}.feed), this);
    m_feedTolerance->setObjectName(QStringLiteral("toleranzVorschub"));
    m_angleTolerance = new QLineEdit(num::toText(bend::Tolerances{}.angle), this);
    m_angleTolerance->setObjectName(QStringLiteral("toleranzWinkel"));
    auto* fields = new QGridLayout;
    auto* feedLabel = new QLabel(QStringLiteral("Toleranz &Vorschub ± mm:"), this);
    auto* angleLabel = new QLabel(QStringLiteral("Toleranz &Winkel ± °:"), this);
    // The & in a label only works through its buddy: Alt+V moves the focus to the feed tolerance.
    feedLabel->setBuddy(m_feedTolerance);
    angleLabel->setBuddy(m_angleTolerance);
    fields->addWidget(feedLabel, 0, 0);
    fields->addWidget(m_feedTolerance, 0, 1);
    fields->addWidget(angleLabel, 0, 2);
    fields->addWidget(m_angleTolerance, 0, 3);
    fields->setColumnStretch(4, 1);
    for (QLineEdit* edit : {m_feedTolerance, m_angleTolerance}) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMaximumWidth(80);
        // fill uses m_grid and m_verdict, which are created further down. The start texts went in
        // through the constructors, before this connection, so they do not trigger it; a setText
        // between here and the creation of m_verdict would reach a null pointer.
        connect(edit, &QLineEdit::textChanged, this, &Messung::fill);
    }
    m_numberFields->add(m_feedTolerance, QStringLiteral("Toleranz Vorschub"));
    m_numberFields->add(m_angleTolerance, QStringLiteral("Toleranz Winkel"));

    m_grid = new QTableWidget(0, int(kCaptions.size()), this);
    m_grid->setObjectName(QStringLiteral("vergleich"));
    m_grid->setHorizontalHeaderLabels(kCaptions);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setTabKeyNavigation(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->setMinimumSize(760, 240);

    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("urteil"));
    m_verdict->setWordWrap(true);
    QFont bold = m_verdict->font();
    bold.setBold(true);
    m_verdict->setFont(bold);
    m_fieldStatus = m_numberFields->makeStatusLine(this);

    m_correction = new QPushButton(QStringLiteral("&Korrektur übernehmen"), this);
    m_correction->setObjectName(QStringLiteral("korrekturUebernehmen"));
    m_report = new QPushButton(QStringLiteral("&Bericht speichern..."), this);
    m_report->setObjectName(QStringLiteral("bericht"));
    auto* close = new QPushButton(QStringLiteral("&schließen"), this);
    close->setObjectName(QStringLiteral("schliessen"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_correction, m_report, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(m_correction, &QPushButton::clicked, this, &Messung::correctionWanted);
    // The report is asked for only with usable tolerances, whereas the correction above does not
    // depend on them.
    connect(m_report, &QPushButton::clicked, this, [this] {
        if (tolerances()) emit reportWanted();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sourceLine);
    layout->addLayout(fields);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_verdict);
    layout->addWidget(m_fieldStatus);
    layout->addLayout(buttons);
    widgets::closeOnEscape(this);
    widgets::AccessKeys::install(this);
}

Messung::~Messung() = default;

// Both fields must hold a number of at least 0, otherwise there are no tolerances at all: 0.5 and
// 0 are accepted, 0.5 and -1 are not.
std::optional<bend::Tolerances> Messung::tolerances() const {
    const std::optional<double> feed = num::fromText(m_feedTolerance->text());
    const std::optional<double> angle = num::fromText(m_angleTolerance->text());
    if (!feed || !angle || *feed < 0 || *angle < 0) return std::nullopt;
    return bend::Tolerances{*feed, *angle};
}

void Messung::showComparison(const bend::PartComparison& comparison, const QString& source) {
    m_comparison = comparison;
    m_source = source;
    m_taken.clear();
    m_takenText.clear();
    // Counts up even when the same file is shown again, so a caller can tell whether a correction
    // it remembers belongs to the comparison on show.
    ++m_comparisonId;
    m_sourceLine->setText(QStringLiteral("Messung: %1").arg(QFileInfo(source).fileName()));
    m_correction->setEnabled(m_comparison.ok() && !m_comparison.rows.empty());
    fill();
}

// On a redo, what refers to m_takenText itself, so clearing that member before the assignment
// below would lose the text.
void Messung::correctionTaken(const QString& what) {
    m_correction->setEnabled(false);
    m_taken = m_takenText = what;
    fill();
}

// Replaces only m_taken; m_takenText keeps the original wording for correctionRedone.
void Messung::correctionTakenBack() {
    m_correction->setEnabled(m_comparison.ok() && !m_comparison.rows.empty());
    m_taken = QStringLiteral("Die Korrektur ist zurückgenommen.");
    fill();
}

void Messung::correctionRedone() {
    correctionTaken(m_takenText);
}

void Messung::fill() {
    const std::optional<bend::Tolerances> limits = tolerances();
    // Comes before the loop because setItem needs an existing row. It also drops surplus rows:
    // after a part with 12 bends, one with 5 leaves none of the old ones behind.
    m_grid->setRowCount(int(m_comparison.rows.size()));
    for (int r = 0; r < int(m_comparison.rows.size()); ++r) {
        const bend::ComparedRow& row = m_comparison.rows[r];
        const std::array<double, 3> differences{row.feedDifference(), row.twistDifference(),
                                                row.angleDifference()};
        const std::array<bool, 3> in =
            limits ? bend::withinTolerance(row, *limits) : std::array<bool, 3>{true, true, true};
        m_grid->setItem(r, 0, cell(num::toText(row.nr)));
        for (int g = 0; g < 3; ++g) {
            m_grid->setItem(r, 1 + 3 * g, cell(num::toText(row.design[g])));
            // Rounded for display only; the difference and the tolerance check work on the row's
            // own values.
            QTableWidgetItem* measured = cell(num::toText(num::roundHalfEven(row.measured[g], 2)));
            QTableWidgetItem* difference = cell(differenceText(differences[g]));
            for (QTableWidgetItem* item : {measured, difference}) {
                // Each run makes new items, so without limits the cells fall back to the plain
                // background and no colour from earlier tolerances stays.
                if (limits) item->setBackground(in[g] ? kGood : kBad);
                item->setToolTip(in[g] ? QStringLiteral("innerhalb der Toleranz")
                                       : QStringLiteral("außerhalb der Toleranz"));
            }
            m_grid->setItem(r, 2 + 3 * g, measured);
            m_grid->setItem(r, 3 + 3 * g, difference);
        }
    }
    // An error of the comparison itself comes before a complaint about the tolerances, since no
    // tolerance could give a verdict then.
    QString verdict = !m_comparison.ok() ? m_comparison.error
                      : limits           ? comparisonVerdict(m_comparison, *limits)
                               : QStringLiteral("Die Toleranzen müssen Zahlen ab 0 sein.");
    if (!m_taken.isEmpty()) verdict += QLatin1Char('\n') + m_taken;
    m_verdict->setText(verdict);
}

} // namespace workshop
