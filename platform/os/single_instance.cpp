#include "platform/os/single_instance.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

namespace {

// The process at the other end of a local connection, as the kernel saw it connect; 0 where the
// system does not tell.
qint64 peer_process(const QLocalSocket& socket)
{
#if defined(SO_PEERCRED)
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
        return peer.pid;
#else
    Q_UNUSED(socket);
#endif
    return 0;
}

// What a lock file tells of the copy that wrote it, a line each as QLockFile writes them: its
// process, the file name of the program it ran, the host name, the machine's and the boot's ids
// (these two missing where an older Qt wrote it).
struct LockContent
{
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machine;
    QByteArray boot;
};

std::optional<LockContent> read_lock(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const auto line = [&file] {
        QByteArray text = file.readLine();
        if (text.endsWith('\n'))
            text.chop(1);
        return text;
    };
    LockContent lock;
    bool number = false;
    lock.pid = line().toLongLong(&number);
    if (!number || lock.pid <= 0)
        return std::nullopt;
    lock.program = QString::fromUtf8(line());
    lock.host = QString::fromUtf8(line());
    lock.machine = line();
    lock.boot = line();
    return lock;
}

// A file as the system knows it: a path removed and made again names another one.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> file_id(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId { st.st_dev, st.st_ino };
}

// Whether the process runs a program of another file name than the lock's, as QLockFile compares
// them: a process whose program cannot be read (gone meanwhile, or another user's) runs none of
// ours. Where the system does not tell (no /proc), it is taken for ours.
bool runs_another_program(qint64 pid, const QString& program)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/exe")))
        return false;
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(link.constData(), target.data(), std::size_t(target.size()));
    if (size <= 0 || size >= target.size())
        return true;
    target.truncate(size);
    // A program replaced on disk while it runs (an update) is still the same program.
    if (const QByteArray replaced = " (deleted)"; target.endsWith(replaced))
        target.chop(replaced.size());
    return QFileInfo(QFile::decodeName(target)).fileName() != QFileInfo(program).fileName();
}

// A lock whose copy cannot be running: written on this computer (its host name, or its machine
// id: a system image cloned, or a runtime folder kept on disk, leaves either the one or the other
// as it was), and since then the computer started again, or its process is gone, runs another
// program, or is this one (started again with the same id, as in a fresh process namespace: a
// lock this process holds itself keeps its file's own lock, which the removal must take). A lock
// of another computer that shares the folder is never one: its copy may run.
bool left_by_a_copy_that_ended(const LockContent& lock)
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    const bool this_computer = lock.host.isEmpty() || lock.host == QSysInfo::machineHostName()
        || (!machine.isEmpty() && lock.machine == machine);
    if (!this_computer)
        return false;
    const QByteArray boot = QSysInfo::bootUniqueId();
    if (!lock.boot.isEmpty() && !boot.isEmpty() && lock.boot != boot)
        return true;
    if (lock.pid == ::getpid() || (::kill(pid_t(lock.pid), 0) != 0 && errno == ESRCH))
        return true;
    return runs_another_program(lock.pid, lock.program);
}

bool left_by_a_copy_that_ended(const QString& path)
{
    const std::optional<LockContent> lock = read_lock(path);
    return lock && left_by_a_copy_that_ended(*lock);
}

// Whether some process holds the lock file's own lock (QLockFile takes it with flock): a live
// holder does, even one the content does not name or one in this very process, and the system
// frees it when its holder ends.
bool its_own_lock_is_held(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Whether this process has the file the path names open. A lock a copy made stays open in it, with
// the file's own lock, until the copy lets it go; a file another copy made in its place after it
// was removed is not. Where the system does not tell (no /proc), it is taken for open.
bool open_here(const QString& path)
{
    const std::optional<FileId> named = file_id(path);
    if (!named)
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return true;
    bool open = false;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st
        {
        };
        if (end != entry->d_name && *end == '\0' && ::fstat(int(fd), &st) == 0
            && FileId { st.st_dev, st.st_ino } == *named) {
            open = true;
            break;
        }
    }
    ::closedir(fds);
    return open;
}

// How long a file that names no process must have been seen so before it is taken for an ended
// copy's. A copy makes its lock file, takes the file's own lock an instant later and writes its id
// an instant after that: only a copy killed in between (a watchdog's or a user's SIGKILL, the
// out-of-memory killer) leaves the file so for longer.
constexpr int kGraceMs = 2000;
// How often a file that may be an ended copy's is looked at again.
constexpr int kLookAgainMs = 100;
// How long a removal refused because the file's own lock is busy is tried again: another copy
// looking whether it is held takes that lock for an instant.
constexpr int kRemoveForMs = 200;
// How long a start may spend on an ended copy's lock before it answers: the grace of a file that
// names no process, and the wait for the guard that another copy holds while it takes the lock
// over, or that a copy which ended left.
constexpr int kTakeOverWithinMs = 6000;

// How long ago the file was last written; none for a time in the future.
qint64 age_ms(const QString& path)
{
    const QDateTime written = QFileInfo(path).lastModified();
    return written.isValid() ? written.msecsTo(QDateTime::currentDateTime()) : 0;
}

// What a copy makes of a lock file (or of its guard) it found.
enum class Found {
    Nothing, // no file at the path now
    Running, // a running copy's
    Ended, // an ended copy's
    Unsure, // it names no process, not yet for the grace
};

struct Judged
{
    Found found = Found::Nothing;
    FileId file; // the file judged
};

// A file that names no process, as a copy has seen it: which file, and since when on this copy's
// own monotonic clock (the computer's clock may be set meanwhile).
struct Watch
{
    std::optional<FileId> file;
    QElapsedTimer since;
};

// A file whose own lock is held is a running copy's, whatever it says and however old it is: the
// system frees that lock when its holder ends. One that names a process is judged by it. One that
// names none (empty, or cut before its first line ended) is an ended copy's once this copy has
// seen it so for the grace, as the same file, with its own lock free; one written at least the
// grace ago needs no wait. Such a file names no computer: this holds in a shared folder too.
Judged judge(const QString& path, Watch& watch)
{
    const std::optional<FileId> id = file_id(path);
    if (!id)
        return {};
    if (its_own_lock_is_held(path) || !QFileInfo(path).isReadable()) {
        watch.file.reset();
        return { Found::Running, *id };
    }
    if (const std::optional<LockContent> lock = read_lock(path)) {
        watch.file.reset();
        return { left_by_a_copy_that_ended(*lock) ? Found::Ended : Found::Running, *id };
    }
    if (watch.file != id) {
        watch.file = id;
        watch.since.start();
    }
    if (watch.since.elapsed() >= kGraceMs || age_ms(path) >= kGraceMs)
        return { Found::Ended, *id };
    return { Found::Unsure, *id };
}

// Removes an ended copy's file through its own lock (`lock` names the path and does not hold it),
// while the path still names the file judged; true once no file is there.
bool remove_through_its_own_lock(QLockFile& lock, const QString& path, const FileId& judged)
{
    QElapsedTimer trying;
    trying.start();
    for (;;) {
        const std::optional<FileId> now = file_id(path);
        if (!now)
            return true;
        if (*now != judged)
            return false;
        if (lock.removeStaleLockFile())
            return true;
        if (trying.elapsed() >= kRemoveForMs)
            return false;
        QThread::msleep(10);
    }
}

// Lets go of a lock this copy took. Unlocking removes the file by name: once another copy has
// removed this one's file and made its own in its place, that would remove the other's. Such a lock
// is dropped as it is instead (QLockFile lets go of nothing otherwise): its descriptor, on a file no
// path names, stays open and unused until the process ends, one for each such race lost.
void let_go(std::unique_ptr<QLockFile>& lock, const QString& path)
{
    if (lock && lock->isLocked() && !open_here(path))
        (void)lock.release();
    lock.reset();
}

// Takes the guard of a takeover (`guard`, at `path`). A guard that an ended copy left (an empty one
// when it was killed as it made it) is judged as a lock is, and removed through its own lock; Qt's
// own rule would take 30 s over an empty one, and would take a running copy's guard for stale
// after 30 s, when only its own lock tells. False once the deadline has passed with the guard still
// a running copy's, or when it cannot be made.
bool take_the_guard(QLockFile& guard, const QString& path, const QDeadlineTimer& deadline)
{
    Watch watch;
    for (;;) {
        if (guard.tryLock(0))
            return true;
        if (guard.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        const Judged found = judge(path, watch);
        if (found.found == Found::Nothing
            || (found.found == Found::Ended && remove_through_its_own_lock(guard, path, found.file)))
            continue;
        QThread::msleep(kLookAgainMs);
    }
}

enum class TakeOver {
    Taken,
    Running, // the lock is a running copy's
    Stays, // an ended copy's lock that stays: the guard could not be made, or not had in time
    Again, // the lock changed meanwhile: it is judged again
};

// Removes an ended copy's lock (judged so by `watch`) and takes it in its place with `lock`.
TakeOver take_over_an_ended_copys_lock(QLockFile& lock, const QString& path, Watch& watch,
                                       const QDeadlineTimer& deadline)
{
    // The guard QLockFile's own takeover uses: copies starting at the same moment remove the old
    // lock one at a time, and none removes the lock another has just taken in its place. Its age
    // is never a reason to take it: Qt's rule by age is off.
    const QString guard_path = path + QStringLiteral(".rmlock");
    auto guard = std::make_unique<QLockFile>(guard_path);
    guard->setStaleLockTime(0);
    const auto drop = qScopeGuard([&] { let_go(guard, guard_path); });
    if (!take_the_guard(*guard, guard_path, deadline))
        return TakeOver::Stays;
    // Judged again under the guard, as the same file. A lock that another copy has taken over and
    // written meanwhile is a running copy's; one it has just made, and not written yet, its own
    // lock tells.
    const Judged now = judge(path, watch);
    if (now.found == Found::Running)
        return TakeOver::Running;
    if (now.found == Found::Unsure)
        return TakeOver::Again;
    // Only while the guard is still this copy's: a copy stopped between making the guard and
    // taking its own lock for longer than the grace may have seen it removed.
    if (!open_here(guard_path))
        return TakeOver::Again;
    // Through the file's own lock, which the system frees when its holder ends: a holder the
    // content does not show (on another computer, in another process namespace) keeps it.
    if (now.found == Found::Ended && !remove_through_its_own_lock(lock, path, now.file))
        return TakeOver::Running;
    return lock.tryLock(0) ? TakeOver::Taken : TakeOver::Again;
}

// The system's reason why a file cannot be made in the folder: a file larger than a lock file is
// written there, synced (a full disk may tell only then) and removed. Empty when it could be.
QString why_the_folder_takes_no_file(const QString& folder)
{
    const QByteArray path
        = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".single-instance-%1.test").arg(::getpid())));
    // Never through a link another user left in a shared temporary folder.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray bytes(1024, '\n');
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written > 0)
            done += written;
        else if (written == 0)
            error = EIO;
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(path.constData());
    if (error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    return {};
}

} // namespace

SingleInstance::SingleInstance(const QString& program_name, const QString& folder)
    : m_refused_copy_ended(std::make_shared<std::function<void(const QList<qint64>&)>>())
    , m_refused_copy_connected(std::make_shared<std::function<void(const QList<qint64>&)>>())
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The runtime folder is per user already; the user name keeps a shared temp folder apart.
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    m_path = QDir(dir).filePath(QStringLiteral("%1-%2.lock").arg(program_name, user));
    m_socket_path = QDir(dir).filePath(QStringLiteral("%1-%2.socket").arg(program_name, user));
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a copy that finds the lock free never finds the old
    // copy still listening.
    m_server.reset();
    m_knocking.reset();
    m_knock.reset();
}

SingleInstance::Lock SingleInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return Lock::Taken;
    m_reason.clear();
    const QDeadlineTimer deadline(kTakeOverWithinMs);
    Watch watch;
    TakeOver outcome = TakeOver::Running;
    for (;;) {
        if (!m_lock) {
            m_lock = std::make_unique<QLockFile>(m_path);
            m_lock->setStaleLockTime(0);
        }
        if (m_lock->tryLock(0)) {
            outcome = TakeOver::Taken;
        } else if (m_lock->error() != QLockFile::LockFailedError) {
            break;
        } else {
            switch (const Judged found = judge(m_path, watch); found.found) {
            case Found::Nothing:
                outcome = TakeOver::Again;
                break;
            case Found::Running:
                outcome = TakeOver::Running;
                break;
            case Found::Unsure:
                outcome = TakeOver::Again;
                QThread::msleep(kLookAgainMs);
                break;
            case Found::Ended:
                outcome = take_over_an_ended_copys_lock(*m_lock, m_path, watch, deadline);
                break;
            }
        }
        if (outcome == TakeOver::Taken) {
            // Read back: a copy that removed this one's file an instant after it was made (it
            // judged the file an ended copy's) has made its own in its place.
            if (open_here(m_path))
                break;
            let_go(m_lock, m_path);
            outcome = TakeOver::Again;
        }
        if (outcome != TakeOver::Again || deadline.hasExpired())
            break;
    }
    if (outcome == TakeOver::Taken) {
        listen();
        return Lock::Taken;
    }
    // A lock let go after a race lost is another copy's.
    const bool held = !m_lock || m_lock->error() == QLockFile::LockFailedError;
    if (!held || outcome == TakeOver::Stays) {
        m_reason = why_the_folder_takes_no_file(folder());
        if (!m_reason.isEmpty())
            return Lock::NotTaken;
        // The folder takes files after all. An ended copy's lock that stays was then kept by a
        // copy taking it over at the same moment, which holds the guard: it runs.
        if (!held) {
            m_reason = QStringLiteral("o sistema não informou o motivo");
            return Lock::NotTaken;
        }
    }
    knock();
    return Lock::HeldByAnother;
}

QString SingleInstance::folder() const
{
    return QFileInfo(m_path).absolutePath();
}

void SingleInstance::when_a_refused_copy_ends(std::function<void(const QList<qint64>&)> hook)
{
    *m_refused_copy_ended = std::move(hook);
}

void SingleInstance::when_a_refused_copy_connects(std::function<void(const QList<qint64>&)> hook)
{
    *m_refused_copy_connected = std::move(hook);
}

QList<qint64> SingleInstance::refused_copies() const
{
    QList<qint64> pids;
    pids.reserve(qsizetype(m_refused.size()));
    for (const auto& refused : m_refused)
        pids << refused.second;
    return pids;
}

QList<qint64> SingleInstance::refused_copies_now()
{
    // The server's own notifier may have seen the knocks taken here in the same turn of the event
    // loop: told of them later in that turn, the server would wait to accept one more knock that
    // never comes (its socket blocks), and this program with it. So it is kept off until the
    // next turn, which looks at the socket afresh; without it, knocks are left to the event loop.
    QSocketNotifier* notifier = m_server ? m_server->findChild<QSocketNotifier*>() : nullptr;
    if (!notifier || !m_server->isListening())
        return refused_copies();
    // One knock is taken at each look; a server that can take none closes itself.
    bool none_left = false;
    for (int look = 0; look < 64 && !none_left && m_server->isListening(); ++look)
        m_server->waitForNewConnection(0, &none_left);
    if (QPointer<QSocketNotifier> kept = m_server->findChild<QSocketNotifier*>()) {
        kept->setEnabled(false);
        QTimer::singleShot(0, kept, [kept] {
            if (kept)
                kept->setEnabled(true);
        });
    }
    return refused_copies();
}

void SingleInstance::listen()
{
    if (m_server)
        return;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer* server = m_server.get();
    const std::weak_ptr<std::function<void(const QList<qint64>&)>> hook = m_refused_copy_ended;
    const std::weak_ptr<std::function<void(const QList<qint64>&)>> connected = m_refused_copy_connected;
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server, hook, connected] {
        while (QLocalSocket* copy = server->nextPendingConnection()) {
            // Nothing is read: the connection's end is the whole message, and who made it is
            // known from the connection itself.
            m_refused.emplace_back(copy, peer_process(*copy));
            QObject::connect(copy, &QLocalSocket::readyRead, copy, [copy] { copy->readAll(); });
            QObject::connect(copy, &QLocalSocket::disconnected, copy, [this, copy, hook] {
                copy->deleteLater();
                std::erase_if(m_refused, [copy](const auto& refused) { return refused.first == copy; });
                listen_again();
                if (const auto h = hook.lock(); h && *h)
                    (*h)(refused_copies());
            });
            if (const auto h = connected.lock(); h && *h)
                (*h)(refused_copies());
        }
        listen_again();
    });
    // A server that cannot accept a connection (no descriptor left: a thousand clients of the same
    // user holding the socket) closes itself and removes its socket file, and tells nobody. It is
    // looked at after each connection that comes or goes, and now and then, and listens again
    // once it can.
    auto* again = new QTimer(server);
    again->setInterval(kListenAgainMs);
    QObject::connect(again, &QTimer::timeout, server, [this] { listen_again(); });
    again->start();
    listen_again();
}

void SingleInstance::listen_again()
{
    if (!m_server || m_server->isListening())
        return;
    m_server->close();
    // A socket file left by a copy that died, or by this server's own end; the lock is ours, so
    // nobody else listens there. Without it only the hand-back after a refused copy is lost,
    // until the next try.
    QLocalServer::removeServer(m_socket_path);
    m_server->listen(m_socket_path);
}

void SingleInstance::knock()
{
    if (m_knock || m_knocking)
        return;
    start_knock();
    if (m_knock->waitForConnected(2000)) {
        heard();
        return;
    }
    // The running copy does not listen yet (it took the lock a moment ago, or its socket's path is
    // held), or never will (a copy too old to listen); the next knocks come from the event loop.
    m_knock.reset();
    m_knocking = std::make_unique<QTimer>();
    m_knocking->setInterval(kKnockAgainMs);
    QObject::connect(m_knocking.get(), &QTimer::timeout, m_knocking.get(), [this] { knock_again(); });
    m_knocking->start();
}

void SingleInstance::start_knock()
{
    m_knock = std::make_unique<QLocalSocket>();
    // A knock that waited for room on the running copy's socket is heard later.
    QObject::connect(m_knock.get(), &QLocalSocket::connected, m_knock.get(), [this] { heard(); });
    m_knock->connectToServer(m_socket_path, QIODevice::ReadOnly);
}

void SingleInstance::heard()
{
    // Once is enough: a connection that ends later is never made again.
    m_heard = true;
    if (m_knocking)
        m_knocking->stop();
}

void SingleInstance::knock_again()
{
    // A knock still waiting for room is left to its answer.
    if (m_heard || (m_knock && m_knock->state() != QLocalSocket::UnconnectedState))
        return;
    start_knock();
    if (m_knock->state() == QLocalSocket::ConnectedState)
        heard();
    // Refused at once (no socket yet, nobody listening on it): tried again at the next turn.
    else if (m_knock->state() == QLocalSocket::UnconnectedState)
        m_knock.reset();
}

bool SingleInstance::holder_has_ended() const
{
    // As the takeover judges it: the content says its copy is gone, and nothing holds the file.
    return !QFileInfo::exists(m_path) || (left_by_a_copy_that_ended(m_path) && !its_own_lock_is_held(m_path));
}

bool SingleInstance::wait_to_be_heard(int within_ms)
{
    if (m_heard || !m_knocking)
        return m_heard;
    const QDeadlineTimer deadline(within_ms);
    const auto over = [&] { return m_heard || deadline.hasExpired() || holder_has_ended(); };
    if (over())
        return m_heard;
    // Looked at as often as it knocks; a knock that waited for room may be heard in between.
    QEventLoop waiting;
    QTimer look;
    look.setInterval(kKnockAgainMs);
    QObject::connect(&look, &QTimer::timeout, &waiting, [&] {
        if (over())
            waiting.quit();
    });
    look.start();
    waiting.exec();
    return m_heard;
}

QString computer_name()
{
    return QSysInfo::machineHostName().trimmed();
}

} // namespace platform::os
