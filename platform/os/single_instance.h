#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

namespace platform::os {

// One running copy per user and program: the first copy holds a lock file until it ends; a
// lock left by a copy that died is taken over.
//
// A refused copy also tells the running one, through a local socket beside the lock that it
// holds open until it ends, so the running copy knows when the refused copy's box has gone. The
// running copy listens a moment after it took the lock, on a socket that then takes the place of
// whatever file stands at the socket's path (a socket a copy that died left, a FIFO, a link; not a
// folder): a copy refused in that moment knocks again until it is heard.
//
// Where no folder is given, the lock lies in the user's runtime folder as Qt works it out
// (XDG_RUNTIME_DIR, else `<tmp>/runtime-<user>`), else in `<tmp>/<program>-<uid>`: never in a folder
// other users can write, where anybody could put something at the lock's path.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& program_name, const QString& folder = {});
    virtual ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Lock {
        Taken, // this copy now holds the lock: no other copy is running
        HeldByAnother, // another copy holds it
        NotTaken, // the lock file could not be made (a full or read-only folder, a size limit, no
                  // folder of the user's own, something other than a file at its path)
    };
    // Takes the lock when it can. A lock file that names no copy is watched for a moment before it
    // is taken over, and a takeover may wait for another copy's: this answers within a few seconds
    // (docs/kiosk.md says how long), blocking. A copy refused because another one holds the lock
    // makes itself known to the running one and stays known until it is destroyed. Not heard at
    // once, it knocks again every kKnockAgainMs while the event loop turns, until it is.
    Lock acquire();
    // In a copy refused because another one holds the lock, before it shows its box: waits,
    // knocking, until the running copy has heard it, or has ended (its lock gone, or left by a
    // process that is gone), or within_ms have passed. True once heard. Unheard, it goes on
    // knocking while its box stands, so that a running copy that listens late still hears it.
    bool wait_to_be_heard(int within_ms = kHeardWithinMs);
    // After NotTaken: why the folder is not the user's own, or which run-control path holds what
    // instead of a file; else the system's reason (QLockFile gives none), found by writing a small
    // file in the lock's folder, or a text of this program's when that file could be written after
    // all.
    QString reason() const { return m_reason; }
    // The folder that holds the lock file.
    QString folder() const;
    QString lock_path() const { return m_path; }
    // The local socket the copy that holds the lock listens on.
    QString socket_path() const { return m_socket_path; }

    // In the copy that holds the lock: called, on the event loop, each time a refused copy has
    // ended, with its process id (0 where the system does not tell) and the refused copies still
    // connected (as refused_copies() gives them). Only the last hook given is kept.
    void when_a_refused_copy_ends(std::function<void(qint64 ended, const QList<qint64>& still_connected)> hook);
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

    // How often the copy that holds the lock looks whether its lock is still its own where a copy
    // starting now would look for it, and whether it still listens. What copies killed on their way
    // left in its folder is cleared when the system tells of it (inotify); only where the system
    // cannot tell (no inotify to be had) is it cleared at this look (docs/kiosk.md).
    static constexpr int kListenAgainMs = 10000;
    // How often a refused copy that was not heard knocks again, and how long it waits to be heard
    // before it shows its box all the same.
    static constexpr int kKnockAgainMs = 100;
    static constexpr int kHeardWithinMs = 5000;

protected:
    // In the copy that has just taken the lock: starts to listen. A copy listens a moment after it
    // took the lock; a test may widen that moment.
    virtual void listen();
    // In the copy that holds the lock and listens: the look made every kListenAgainMs. A test may
    // look sooner.
    void look_again();
    // How long a pass over the folder, clearing what killed copies left, works before the event
    // loop turns; the pass then goes on where it stopped. A test may make it shorter.
    void clear_for_at_most(int ms);

private:
    void take_the_lock_again(const QString& folder);
    void listen_again();
    void knock();
    void knock_again();
    void start_knock();
    void heard();
    bool holder_has_ended() const;

    QString m_program;
    QString m_given_folder; // empty where the runtime folder is worked out as a start does
    // Where no folder is given: the folders tried in turn, named once, and why the last one, where
    // the start came to it, cannot be had (the start is then refused).
    QStringList m_folders;
    QString m_no_folder;
    QString m_user; // in the run-control files' names
    QString m_path;
    QString m_socket_path;
    // The lock and socket files this copy made, as the system knows them.
    struct OwnFiles;
    std::unique_ptr<OwnFiles> m_own;
    QString m_reason;
    std::unique_ptr<QLockFile> m_lock;
    // Each refused copy's connection and process id, in the order they came.
    std::vector<std::pair<const QLocalSocket*, qint64>> m_refused;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLocalSocket> m_knock;
    bool m_heard = false;
    // In a refused copy not heard yet: knocks again.
    std::unique_ptr<QTimer> m_knocking;
    std::shared_ptr<std::function<void(qint64, const QList<qint64>&)>> m_refused_copy_ended;
    std::shared_ptr<std::function<void(const QList<qint64>&)>> m_refused_copy_connected;
};

// This computer's network name.
QString computer_name();

} // namespace platform::os
