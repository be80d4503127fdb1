#include "platform/os/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <sys/socket.h>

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
    m_knock.reset();
}

bool SingleInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    knock();
    return false;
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
    if (m_knock)
        return;
    m_knock = std::make_unique<QLocalSocket>();
    m_knock->connectToServer(m_socket_path, QIODevice::ReadOnly);
    // A copy too old to listen leaves nothing to do.
    if (!m_knock->waitForConnected(2000))
        m_knock.reset();
}

QString computer_name()
{
    return QSysInfo::machineHostName().trimmed();
}

} // namespace platform::os
