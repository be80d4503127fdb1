#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform::os {

// One running copy per user and program: the first copy holds a lock file until it ends; a
// lock left by a copy that died is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& program_name, const QString& folder = {});
    ~SingleInstance();

    // True when this copy now holds the lock (no other copy is running).
    bool acquire();
    QString lock_path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// This computer's network name.
QString computer_name();

} // namespace platform::os
