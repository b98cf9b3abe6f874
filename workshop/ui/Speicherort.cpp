// The settings dialog of the job store.
#include "workshop/ui/Speicherort.h"

#include "bend/StoreStatus.h"

#include "platform/widgets/AccessKeys.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace workshop {

// Lets the user choose between the local database file and a PostgreSQL server, and can try the
// server before the choice is accepted. The constructor fills the widgets from the given setting;
// from then on they hold the state, and setting() builds a new value from them on each call.
// followChoice() ties the server fields to the radio buttons, and checkConnection() tests what
// setting() returns at that moment. Nothing is written to storage here: OK and Abbrechen only end
// the dialog with accept or reject, so the caller has to fetch setting() itself.
Speicherort::Speicherort(const JobStoreSetting& setting, QWidget* parent,
                         const QString& databaseFile, const QString& settingsFile)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Speicherort der Aufträge"));
    m_local = new QRadioButton(QStringLiteral("&lokal: in der Datenbankdatei des Programms"), this);
    m_local->setObjectName(QStringLiteral("lokal"));
    m_server = new QRadioButton(QStringLiteral("&PostgreSQL-Server für alle Arbeitsplätze"), this);
    m_server->setObjectName(QStringLiteral("server"));
    m_host = new QLineEdit(setting.where.host, this);
    m_host->setObjectName(QStringLiteral("host"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("port"));
    // The range must come before the value: a new QSpinBox ends at 99, so a port such as 5432
    // would be cut down to 99.
    m_port->setRange(1, 65535);
    m_port->setValue(setting.where.port);
    m_database = new QLineEdit(setting.where.database, this);
    m_database->setObjectName(QStringLiteral("datenbank"));
    m_user = new QLineEdit(setting.where.user, this);
    m_user->setObjectName(QStringLiteral("benutzer"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Host:"), m_host);
    // The access key is O because P already belongs to the PostgreSQL choice above.
    form->addRow(QStringLiteral("P&ort:"), m_port);
    form->addRow(QStringLiteral("&Datenbank:"), m_database);
    form->addRow(QStringLiteral("&Benutzer:"), m_user);
    auto* password = new QLabel(
        QStringLiteral("Das Kennwort speichert das Programm nicht: der Server nimmt es aus der "
                       "Datei .pgpass des Benutzers oder meldet ihn über das Betriebssystem an."),
        this);
    password->setWordWrap(true);
    QStringList places;
    if (!databaseFile.isEmpty())
        places << QStringLiteral("Datenbankdatei: %1").arg(QDir::toNativeSeparators(databaseFile));
    if (!settingsFile.isEmpty())
        places << QStringLiteral("Diese Einstellung steht in: %1")
                      .arg(QDir::toNativeSeparators(settingsFile));
    m_places = new QLabel(places.join(QLatin1Char('\n')), this);
    m_places->setObjectName(QStringLiteral("dateien"));
    m_places->setWordWrap(true);
    m_places->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With neither path given the label would be an empty row, so it is hidden.
    m_places->setVisible(!places.isEmpty());
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("pruefung"));
    m_check->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("abbrechen"));
    // ActionRole triggers neither accepted nor rejected, so the dialog stays open to show the
    // outcome.
    QPushButton* check =
        buttons->addButton(QStringLiteral("&Verbindung prüfen"), QDialogButtonBox::ActionRole);
    check->setObjectName(QStringLiteral("pruefen"));
    // Buttons in a QDialog are auto-default; without this, Enter while this button has the focus
    // would start a check instead of pressing OK.
    check->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(check, &QPushButton::clicked, this, [this] { checkConnection(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_local);
    layout->addWidget(m_server);
    layout->addLayout(form);
    layout->addWidget(password);
    layout->addWidget(m_places);
    layout->addWidget(m_check);
    layout->addWidget(buttons);

    (setting.server ? m_server : m_local)->setChecked(true);
    // Listening to one button is enough: radio buttons with the same parent exclude each other, so
    // choosing "lokal" also toggles this one.
    connect(m_server, &QRadioButton::toggled, this, &Speicherort::followChoice);
    // The initial choice was set before the connect, so the fields' first state needs this direct
    // call.
    followChoice();
    widgets::AccessKeys::install(this);
    setMinimumWidth(420);
}

// Disabled fields keep their text, so switching to "lokal" and back loses no input.
void Speicherort::followChoice() {
    const bool server = m_server->isChecked();
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile.
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port),
                       static_cast<QWidget*>(m_database), static_cast<QWidget*>(m_user)})
        w->setEnabled(server);
    // The outcome shown belonged to the previous choice.
    m_check->clear();
}

JobStoreSetting Speicherort::setting() const {
    JobStoreSetting s;
    s.where.host = m_host->text().trimmed();
    s.where.port = m_port->value();
    s.where.database = m_database->text().trimmed();
    s.where.user = m_user->text().trimmed();
    // The server counts as chosen only with a host and a database; a host of blanks trims to empty
    // and gives server = false, though the other values are still returned. The user may stay
    // empty.
    s.server = m_server->isChecked() && !s.where.host.isEmpty() && !s.where.database.isEmpty();
    return s;
}

// Returns true for the local choice as well, without contacting anything.
bool Speicherort::checkConnection() {
    const JobStoreSetting s = setting();
    // Asks the button, not s.server, which is false both for "lokal" and for incomplete server
    // fields; only the second is an error.
    if (!m_server->isChecked()) {
        m_check->setText(
            QStringLiteral("Die Aufträge bleiben in der Datenbankdatei des Programms."));
        return true;
    }
    if (!s.server) {
        m_check->setText(QStringLiteral("Bitte Host und Datenbank angeben."));
        return false;
    }
    db::Database probe;
    // Success needs both steps, and the tables are not touched if opening failed.
    const bool ok = probe.openServer(s.where) && prepareServerTables(probe);
    // The driver's words go into the tooltip: they help whoever sets the server up, and are
    // no message for the workshop.
    m_check->setText(ok ? QStringLiteral("Verbindung hergestellt.")
                        : bend::failureReason(probe.lastError()) + QStringLiteral(". ") +
                              bend::failureAdvice(probe.lastError()));
    // On success the empty text removes the details of an earlier failure.
    m_check->setToolTip(ok ? QString() : bend::driverDetails(probe.lastError()));
    return ok;
}

QString Speicherort::placesText() const {
    return m_places->text();
}

QString Speicherort::checkText() const {
    return m_check->text();
}

} // namespace workshop
