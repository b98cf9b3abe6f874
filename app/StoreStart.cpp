// The start's way to its database file: the lock beside it, the look at it, and one question.
#include "app/StoreStart.h"

#include "bend/Schema.h"
#include "bend/StoreCheck.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

QString quoted(const QString& text) {
    return QString::fromUtf8("„%1“").arg(text);
}

QString shown(const QString& path) {
    return quoted(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString heldText(const QString& path, const store::ProgramLock& lock) {
    const QString who =
        lock.holder().isEmpty() ? QStringLiteral("einem anderen Programm") : lock.holder();
    return QString::fromUtf8(
               "Die Datenbank %1 wird schon bearbeitet: %2.\n\n"
               "Zwei Programme auf einer Datei würden sich gegenseitig die Arbeitstabelle "
               "leeren, deshalb startet dieses Programm nicht. Beenden Sie das andere Programm "
               "und starten Sie dieses danach neu.\n\n"
               "Läuft dort sicher kein Programm mehr (etwa nach einem Absturz des anderen "
               "Rechners), löschen Sie die Datei %3.")
        .arg(shown(path), who, shown(lock.lockFilePath()));
}

} // namespace

StoreStart::StoreStart(db::Database& database, widgets::Dialogs& dialogs, int busyTimeoutMs)
    : m_database(database), m_dialogs(dialogs), m_busyTimeoutMs(busyTimeoutMs) {}

StoreStart::~StoreStart() = default;

bool StoreStart::open(const QString& folder) {
    const QString path = QDir(folder).filePath(QLatin1String(schema::kDatabaseFile));

    // Before anything reads the file: the program already on it empties its working table
    // at its own start, and each would save the other's points into its jobs.
    m_lock = std::make_unique<store::ProgramLock>(path);
    if (m_lock->take() == store::ProgramLock::Result::HeldByOther) {
        m_dialogs.tell(nullptr, kProgramTitle, heldText(path, *m_lock),
                       widgets::MessageIcon::Warning);
        m_lock.reset();
        return false;
    }
    // A lock that cannot be made at all (a read-only folder) is left to the look at the
    // file, which then finds that nothing can be stored there.

    store::Verdict verdict = store::openCheckedDatabase(m_database, path, m_busyTimeoutMs);
    if (verdict.usable()) return true;

    const QString fresh = store::freeNameBeside(folder);
    if (verdict.kind == store::Verdict::Kind::Locked) {
        // A backup or another station holds a lock for seconds: waiting is the answer then,
        // not a second file that splits the workshop's jobs in two.
        const Waited waited = waitForLock(path, fresh);
        if (waited != Waited::Released) return waited == Waited::OnNewFile;
        verdict = m_lastVerdict;
        if (verdict.usable()) return true;
    }
    const QString question =
        QString::fromUtf8(
            "Die Datenbank %1 kann nicht benutzt werden.\n\n%2\n\n"
            "Die Datei bleibt unverändert. Sie können das Programm beenden und die Datei "
            "prüfen oder aus einer Sicherung ersetzen. Oder Sie beginnen mit einer neuen, "
            "leeren Datenbank %3 im selben Ordner; soll das Programm sie beim nächsten Start "
            "öffnen, benennen Sie sie nach dem Beenden in %4 um.")
            .arg(shown(path), verdict.reason, quoted(QFileInfo(fresh).fileName()),
                 quoted(QLatin1String(schema::kDatabaseFile)));
    // Enter, Escape and the close box all end: a new file is made only when asked for.
    if (!m_dialogs.askNamed(nullptr, kProgramTitle, question,
                            QStringLiteral("Mit neuer Datei beginnen"), QStringLiteral("Beenden"),
                            widgets::DefaultAnswer::No, verdict.details))
        return false;
    return beginWithNewFile(fresh);
}

StoreStart::Waited StoreStart::waitForLock(const QString& path, const QString& fresh) {
    m_lastVerdict = {store::Verdict::Kind::Locked, QString()};
    // True once the lock is gone and the file was looked at again (usable or not).
    auto tryAgain = [&] {
        if (store::lockedByOther(path)) return false;
        m_lastVerdict = store::openCheckedDatabase(m_database, path, m_busyTimeoutMs);
        return m_lastVerdict.kind != store::Verdict::Kind::Locked;
    };
    enum Answer { Retry, NewFile, End };
    bool onNewFile = false;
    widgets::SelfSettlingQuestion question;
    question.caption = kProgramTitle;
    question.text =
        QString::fromUtf8(
            "Die Datenbank %1 ist gerade von einem anderen Programm gesperrt, etwa von einer "
            "Datensicherung oder einem Programm auf einem anderen Rechner.\n\n"
            "Das Programm versucht es weiter, solange diese Meldung offen ist: sobald die "
            "Sperre aufgehoben ist, schließt sich die Meldung und das Programm startet von "
            "selbst. Die Datei bleibt unverändert.\n\n"
            "„Erneut versuchen“ sieht sofort noch einmal nach. „Mit neuer Datei beginnen“ "
            "legt eine neue, leere Datenbank %2 im selben Ordner an; die gespeicherten "
            "Aufträge bleiben dann in %3.")
            .arg(shown(path), quoted(QFileInfo(fresh).fileName()),
                 quoted(QLatin1String(schema::kDatabaseFile)));
    question.answers = {QStringLiteral("Erneut versuchen"),
                        QStringLiteral("Mit neuer Datei beginnen"), QStringLiteral("Beenden")};
    question.escapeAnswer = End;
    question.pollMs = kLockPollMs;
    question.settled = tryAgain;
    question.answered = [&](int answer) {
        switch (answer) {
        case Retry:
            return tryAgain(); // still locked: the message stays up
        case NewFile:
            onNewFile = beginWithNewFile(fresh);
            return true;
        default:
            return true;
        }
    };
    const int answer = m_dialogs.askUntilSettled(nullptr, question);
    if (answer == widgets::kSettledByItself || answer == Retry) return Waited::Released;
    if (answer == NewFile) return onNewFile ? Waited::OnNewFile : Waited::Ended;
    return Waited::Ended;
}

bool StoreStart::beginWithNewFile(const QString& path) {
    auto lock = std::make_unique<store::ProgramLock>(path);
    if (lock->take() == store::ProgramLock::Result::HeldByOther) {
        // Another station chose the same new name a moment earlier.
        m_dialogs.tell(nullptr, kProgramTitle, heldText(path, *lock),
                       widgets::MessageIcon::Warning);
        return false;
    }
    const store::Verdict verdict = store::openCheckedDatabase(m_database, path, m_busyTimeoutMs);
    if (!verdict.usable()) {
        m_dialogs.tellWithDetails(
            nullptr, kProgramTitle,
            QString::fromUtf8("Auch die neue Datenbank %1 kann nicht benutzt werden."
                              "\n\n%2\n\nDas Programm wird beendet.")
                .arg(shown(path), verdict.reason),
            verdict.details, widgets::MessageIcon::Warning);
        return false;
    }
    m_lock = std::move(lock); // the old file is not ours: another program may repair it
    return true;
}

} // namespace app
