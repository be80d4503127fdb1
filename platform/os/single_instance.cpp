#include "platform/os/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace platform::os {

SingleInstance::SingleInstance(const QString& program_name, const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The runtime folder is per user already; the user name keeps a shared temp folder apart.
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    m_path = QDir(dir).filePath(QStringLiteral("%1-%2.lock").arg(program_name, user));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

QString computer_name()
{
    return QSysInfo::machineHostName().trimmed();
}

} // namespace platform::os
