// The lock file beside the database that keeps a second program off it.
#include "bend/ProgramLock.h"

#include <QLockFile>

namespace store {

ProgramLock::ProgramLock(const QString& databasePath)
    : m_lockPath(databasePath + QStringLiteral(".lock")),
      m_lock(std::make_unique<QLockFile>(m_lockPath)) {
    // A program may run for days: its lock never grows stale by age, only by its end.
    m_lock->setStaleLockTime(0);
}

ProgramLock::~ProgramLock() = default;

ProgramLock::Result ProgramLock::take() {
    m_holder.clear();
    if (m_lock->isLocked()) return Result::Taken;
    if (m_lock->tryLock(0)) return Result::Taken;
    if (m_lock->error() != QLockFile::LockFailedError) return Result::NotPossible;
    qint64 pid = 0;
    QString host;
    QString program;
    if (m_lock->getLockInfo(&pid, &host, &program)) {
        m_holder = QString::fromUtf8("Rechner „%1“, Prozess %2").arg(host).arg(pid);
        if (!program.isEmpty()) m_holder += QStringLiteral(" (%1)").arg(program);
    }
    return Result::HeldByOther;
}

void ProgramLock::release() {
    m_lock->unlock();
}

bool ProgramLock::isHeld() const {
    return m_lock->isLocked();
}

} // namespace store
