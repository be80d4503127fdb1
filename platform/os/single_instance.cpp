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
#include <csignal>
#include <cstring>
#include <fcntl.h>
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

// A lock file whose copy has ended is taken over; one still there afterwards could not be
// removed (a read-only folder, or a full one, where QLockFile cannot make the file that guards the
// removal), and no copy holds it.
bool left_by_a_copy_that_ended(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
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
    if (m_lock->tryLock(0)) {
        listen();
        return Lock::Taken;
    }
    const bool held = m_lock->error() == QLockFile::LockFailedError;
    if (!held || left_by_a_copy_that_ended(*m_lock)) {
        m_reason = why_the_folder_takes_no_file(folder());
        if (!m_reason.isEmpty())
            return Lock::NotTaken;
        // The folder takes files after all. An ended copy's lock was then being taken over by a
        // copy started at the same moment, which runs now.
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
    return !QFileInfo::exists(m_path) || left_by_a_copy_that_ended(*m_lock);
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
