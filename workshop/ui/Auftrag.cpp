// The job window: its controls, the job list, and save, open and delete wired to the job core.
#include "workshop/ui/Auftrag.h"

#include "bend/JobCommands.h"
#include "bend/StoreStatus.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/EditMenu.h"
#include "platform/widgets/WindowKeys.h"
#include "workshop/JobStore.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace workshop {

namespace {

enum Column { NameColumn, SavedColumn, NotesColumn };

// An entry that sorts by when it was saved, not by the text showing it; one never stamped
// comes first.
class JobItem final : public QTreeWidgetItem {
  public:
    explicit JobItem(const JobListEntry& entry) {
        setText(NameColumn, entry.name);
        if (entry.savedAt.isValid()) {
            setText(SavedColumn,
                    entry.savedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
            m_saved = entry.savedAt.toSecsSinceEpoch();
        }
        setText(NotesColumn, entry.notes);
        setToolTip(NotesColumn, entry.notes);
    }
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : NameColumn;
        if (column == SavedColumn) return m_saved < static_cast<const JobItem&>(other).m_saved;
        return text(column).localeAwareCompare(other.text(column)) < 0;
    }

  private:
    qint64 m_saved = -1;
};

} // namespace

Auftrag::Auftrag(bend::JobDocument& job, const db::Location& store, widgets::Dialogs& dialogs,
                 QWidget* parent)
    : QMainWindow(parent), m_job(job), m_store(store), m_dialogs(dialogs) {
    buildControls();
    setStore(store);
}

void Auftrag::setStore(const db::Location& store) {
    m_store = store;
    // A missing file stays missing: the list is then empty and save reports the copy error.
    m_jobs = store::JobStore::open(m_store);
    if (m_jobs->database().isOpen()) m_jobs->prepare(storeTables());
    fill_job_list();
}

QString Auftrag::storeNote() const {
    return m_storeNote->text();
}

Auftrag::~Auftrag() {
    m_jobs->database().close();
}

void Auftrag::tell(const QString& text) {
    m_dialogs.tell(this, kProgramTitle, text, widgets::MessageIcon::None);
}

void Auftrag::buildControls() {
    setWindowTitle(QStringLiteral("Auftrag"));
    // Caption only: no minimise, maximise or close box; the window closes through "zurück".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(560, 380);
    setStyleSheet(QStringLiteral("#central { background-color: #1f4d8f; }"
                                 "#central QLabel { color: white; }"
                                 "#heading { font-weight: bold; }"));

    QMenuBar* bar = menuBar();
    QAction* back = bar->addAction(QStringLiteral("zurück"));
    back->setObjectName(QStringLiteral("menuZurueck"));
    connect(back, &QAction::triggered, this, &QWidget::close);
    QAction* drop = bar->addAction(QStringLiteral("löschen"));
    drop->setObjectName(QStringLiteral("menuLoeschen"));
    connect(drop, &QAction::triggered, this, &Auftrag::deleteSelected);
    QAction* refresh = bar->addAction(QStringLiteral("aktualisieren"));
    refresh->setObjectName(QStringLiteral("menuAktualisieren"));
    connect(refresh, &QAction::triggered, this, &Auftrag::fill_job_list);
    QAction* place = bar->addAction(QStringLiteral("Speicherort..."));
    place->setObjectName(QStringLiteral("menuSpeicherort"));
    connect(place, &QAction::triggered, this, &Auftrag::storeSettingsWanted);
    // Deleting and opening can be taken back here as in the main window, and the list follows.
    widgets::addEditMenu(bar, m_job.undoStack(), this,
                         [this] { return m_job.commitPendingEdit(); });
    connect(m_job.undoStack(), &undo::Stack::indexChanged, this, &Auftrag::fill_job_list);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* heading = new QLabel(QStringLiteral("Übersicht - vorhandene Aufträge"), central);
    heading->setObjectName(QStringLiteral("heading"));
    m_storeNote = new QLabel(central);
    m_storeNote->setObjectName(QStringLiteral("storeNote"));
    m_storeNote->setWordWrap(true);
    m_jobList = new QTreeWidget(central);
    m_jobList->setObjectName(QStringLiteral("jobList"));
    m_jobList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_jobList->setRootIsDecorated(false);
    m_jobList->setColumnCount(3);
    m_jobList->setHeaderLabels(
        {QStringLiteral("Auftrag"), QStringLiteral("Gespeichert"), QStringLiteral("Notiz")});
    m_jobList->setColumnWidth(NameColumn, 170);
    m_jobList->setColumnWidth(SavedColumn, 120);
    m_jobList->header()->setStretchLastSection(true);
    // The catalogue's order until a heading is clicked; from then on that column, and a
    // second click on it turns the order round.
    m_jobList->header()->setSectionsClickable(true);
    connect(m_jobList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_jobList->isSortingEnabled()) return; // the list sorts itself from now on
        m_jobList->header()->setSortIndicatorShown(true);
        m_jobList->header()->setSortIndicator(column, Qt::AscendingOrder);
        m_jobList->setSortingEnabled(true);
    });
    auto* filterLabel = new QLabel(QStringLiteral("Su&chen:"), central);
    m_filter = new QLineEdit(central);
    m_filter->setObjectName(QStringLiteral("jobFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Name oder Notiz"));
    m_filter->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filter);
    connect(m_filter, &QLineEdit::textChanged, this, &Auftrag::applyFilter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    auto* nameLabel = new QLabel(QStringLiteral("Auftrag:"), central);
    m_tname = new QLineEdit(central);
    m_tname->setObjectName(QStringLiteral("tname"));
    m_tname->setToolTip(QStringLiteral(
        "geben Sie hier den Namen für den Auftrag ein und clicken anschließend auf speichern"));
    nameLabel->setBuddy(m_tname);
    m_open = new QPushButton(QStringLiteral("öffnen"), central);
    m_open->setObjectName(QStringLiteral("open"));
    m_save = new QPushButton(QStringLiteral("speichern"), central);
    m_save->setObjectName(QStringLiteral("save"));

    auto* nameRow = new QGridLayout;
    nameRow->addWidget(nameLabel, 0, 0);
    nameRow->addWidget(m_tname, 0, 1, 1, 2);
    nameRow->addWidget(m_open, 1, 1);
    nameRow->addWidget(m_save, 1, 2);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(heading);
    layout->addWidget(m_storeNote);
    layout->addLayout(filterRow);
    layout->addWidget(m_jobList, 1);
    layout->addLayout(nameRow);
    setCentralWidget(central);

    // Choosing an entry (click or arrow keys) puts its text into the name field; the list
    // merely getting the focus does not.
    connect(m_jobList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { m_tname->setText(item->text(NameColumn)); });
    connect(m_jobList, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> chosen = m_jobList->selectedItems();
        if (!chosen.isEmpty()) m_tname->setText(chosen.first()->text(NameColumn));
    });
    // Every item of the menu bar in sight, "Bearbeiten" too: as wide as the bar needs.
    setFixedSize(std::max(width(), bar->sizeHint().width()), height());
    m_tname->setFocus(Qt::OtherFocusReason);
    connect(m_open, &QPushButton::clicked, this, &Auftrag::openSelected);
    connect(m_save, &QPushButton::clicked, this, &Auftrag::save);
    // Tab from the buttons goes on at the top: the search field, then the list.
    QWidget::setTabOrder(m_save, m_filter);
    QWidget::setTabOrder(m_filter, m_jobList);

    // The name is typed, then saved: Enter in the name field is "speichern". Escape is
    // "zurück", the one way the window closes.
    m_open->setAutoDefault(false);
    m_save->setAutoDefault(false);
    m_save->setDefault(true);
    widgets::EnterPresses::install({m_tname}, m_save);
    widgets::closeOnEscape(this);
    widgets::letUndoKeysThrough(this);
}

void Auftrag::fill_job_list() {
    // A server that went away is asked again at every refresh, so the list comes back with it.
    db::Database& catalogue = m_jobs->database();
    if (!m_jobs->reconnect()) {
        m_jobList->clear();
        const db::Error& error = catalogue.lastError();
        m_storeNote->setText(bend::failureReason(error) +
                             QStringLiteral(" (%1). ").arg(catalogue.placeText()) +
                             bend::failureAdvice(error) +
                             QStringLiteral(" „aktualisieren“ versucht es noch einmal."));
        m_storeNote->setToolTip(bend::driverDetails(catalogue.lastError()));
        m_storeNote->setVisible(true);
        return;
    }
    m_storeNote->setToolTip(QString());
    m_storeNote->setText(m_jobs->listNote());
    m_storeNote->setVisible(!m_storeNote->text().isEmpty());
    const std::optional<QStringList> tables = list_tables(catalogue);
    m_jobList->clear();
    if (!tables) return;
    for (const JobListEntry& entry : jobListEntries(catalogue, jobNames(*tables)))
        m_jobList->addTopLevelItem(new JobItem(entry));
    applyFilter();
}

void Auftrag::applyFilter() {
    const QString wanted = m_filter->text().trimmed();
    for (int i = 0; i < m_jobList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_jobList->topLevelItem(i);
        const bool shown = wanted.isEmpty() ||
                           item->text(NameColumn).contains(wanted, Qt::CaseInsensitive) ||
                           item->text(NotesColumn).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (!shown) item->setSelected(false);
    }
}

QStringList Auftrag::shownNames() const {
    QStringList names;
    for (int i = 0; i < m_jobList->topLevelItemCount(); ++i)
        if (!m_jobList->topLevelItem(i)->isHidden())
            names << m_jobList->topLevelItem(i)->text(NameColumn);
    return names;
}

void Auftrag::save() {
    // What is still being typed in the main window belongs to the job saved.
    if (!m_job.commitPendingEdit()) return;
    const QString name = m_tname->text();
    const SaveResult result = saveJobUndoable(name, m_job, m_store);
    switch (result.outcome) {
    case SaveOutcome::EmptyName:
        tell(result.message);
        m_tname->setFocus(Qt::OtherFocusReason);
        return;
    case SaveOutcome::Refused:
        return;
    case SaveOutcome::TooLong:
        tell(result.message);
        m_tname->setFocus(Qt::OtherFocusReason);
        return;
    case SaveOutcome::NotComputed:
    case SaveOutcome::CopyFailed:
        // Nothing was stored: the window stays open with the name, and the main window keeps
        // its view. The database's own words are there for whoever looks for them.
        m_dialogs.tellWithDetails(this, kProgramTitle, result.message, result.details,
                                  widgets::MessageIcon::Warning);
        return;
    case SaveOutcome::Saved:
        break;
    }
    fill_job_list();
    m_jobList->setFocus(Qt::OtherFocusReason);
    close();
}

void Auftrag::openSelected() {
    // The rows being typed are stored in their table before another job takes the view.
    if (!m_job.commitPendingEdit()) return;
    QString reason, details;
    // Whatever the main window showed comes back with Strg+Z.
    if (bend::openJobUndoable(m_job,
                              [&] { return openJob(m_tname->text(), m_job, &reason, &details); })) {
        close();
        return;
    }
    if (!reason.isEmpty())
        m_dialogs.tellWithDetails(this, kProgramTitle,
                                  QStringLiteral("Der Auftrag wurde nicht geöffnet: ") + reason,
                                  details, widgets::MessageIcon::Warning);
}

void Auftrag::deleteSelected() {
    const bool selected = !m_jobList->selectedItems().isEmpty();
    const QString name = m_tname->text();
    // In the file a deletion is taken back with Strg+Z; in a shared store it is for every
    // station and for good, so it is asked first.
    const QString question = m_jobs->deletionQuestion(name);
    if (selected && !refusedByOpen(name) && !question.isEmpty() &&
        !m_dialogs.ask(this, kProgramTitle, question, widgets::QuestionButtons::YesNo,
                       widgets::DefaultAnswer::No))
        return;
    if (deleteJob(name, selected, m_jobs->database(), &m_job)) fill_job_list();
}

void Auftrag::closeEvent(QCloseEvent* event) {
    m_jobs->database().close();
    event->accept();
}

} // namespace workshop
