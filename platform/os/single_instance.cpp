#include "platform/os/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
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

// How long a copy waits for another one that is taking over an ended copy's lock: the other
// holds the guard while it removes one file and makes another.
constexpr int kTakeOverWaitMs = 2000;

// An ended copy's lock that `lock` (whose first try found the file there) removes and takes in
// its place; false when the lock is another's, or stays.
bool take_over_an_ended_copys_lock(QLockFile& lock, const QString& path)
{
    if (lock.error() != QLockFile::LockFailedError || !left_by_a_copy_that_ended(path))
        return false;
    // The guard QLockFile's own takeover uses: copies starting at the same moment remove the old
    // lock one at a time, and none removes the lock another has just taken in its place.
    QLockFile guard(path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(kTakeOverWaitMs))
        return false;
    // Read again under the guard. A file that cannot be read now is gone, or being written by a
    // copy that is starting: only the lock itself can tell.
    if (const std::optional<LockContent> now = read_lock(path); now) {
        if (!left_by_a_copy_that_ended(*now))
            return false;
        // Through the file's own lock, which the system frees when its holder ends: a holder the
        // content does not show (on another computer, in another process namespace) keeps it.
        if (!lock.removeStaleLockFile())
            return false;
    }
    return lock.tryLock(0);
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
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0) || take_over_an_ended_copys_lock(*m_lock, m_path)) {
        listen();
        return Lock::Taken;
    }
    const bool held = m_lock->error() == QLockFile::LockFailedError;
    if (!held || left_by_a_copy_that_ended(m_path)) {
        m_reason = why_the_folder_takes_no_file(folder());
        if (!m_reason.isEmpty())
            return Lock::NotTaken;
        // The folder takes files after all. An ended copy's lock that stays was then kept by a
        // process its content does not name, which holds the file's own lock (a copy on another
        // computer sharing the folder, or in another process namespace), or by a copy taking it
        // over at the same moment: either runs.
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
