#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace platform::os {

// One running copy per user and program: the first copy holds a lock file until it ends; a
// lock left by a copy that died is taken over.
//
// A refused copy also tells the running one, through a local socket beside the lock that it
// holds open until it ends, so the running copy knows when the refused copy's box has gone.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& program_name, const QString& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Lock {
        Taken, // this copy now holds the lock: no other copy is running
        HeldByAnother, // another copy holds it
        NotTaken, // the lock file could not be made (a full or read-only folder, a size limit)
    };
    // Takes the lock when it can. A copy refused because another one holds the lock makes itself
    // known to the running one and stays known until it is destroyed.
    Lock acquire();
    // After NotTaken: the system's reason (QLockFile gives none), found by writing a small file
    // in the lock's folder; a text of this program's when that file could be written after all.
    QString reason() const { return m_reason; }
    // The folder that holds the lock file.
    QString folder() const;
    QString lock_path() const { return m_path; }
    // The local socket the copy that holds the lock listens on.
    QString socket_path() const { return m_socket_path; }

    // In the copy that holds the lock: called, on the event loop, each time a refused copy has
    // ended, with the refused copies still connected (as refused_copies() gives them). Only the
    // last hook given is kept.
    void when_a_refused_copy_ends(std::function<void(const QList<qint64>& still_connected)> hook);
    // In the copy that holds the lock: called, on the event loop, each time a refused copy has
    // made itself known, with the refused copies connected now, that one the last. Only the last
    // hook given is kept.
    void when_a_refused_copy_connects(std::function<void(const QList<qint64>& connected)> hook);
    // In the copy that holds the lock: the process ids of the refused copies connected now, the
    // latest last; 0 for one whose id the system does not tell.
    QList<qint64> refused_copies() const;
    // The same, once every refused copy that made itself known while the event loop was busy
    // elsewhere (a long read, a program waited for) has been heard: each such one is added, and
    // the hook of when_a_refused_copy_connects called, before the answer.
    QList<qint64> refused_copies_now();

    // How often the copy that holds the lock looks whether it still listens.
    static constexpr int kListenAgainMs = 10000;

private:
    void listen();
    void listen_again();
    void knock();

    QString m_path;
    QString m_socket_path;
    QString m_reason;
    std::unique_ptr<QLockFile> m_lock;
    // Each refused copy's connection and process id, in the order they came.
    std::vector<std::pair<const QLocalSocket*, qint64>> m_refused;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLocalSocket> m_knock;
    std::shared_ptr<std::function<void(const QList<qint64>&)>> m_refused_copy_ended;
    std::shared_ptr<std::function<void(const QList<qint64>&)>> m_refused_copy_connected;
};

// This computer's network name.
QString computer_name();

} // namespace platform::os
