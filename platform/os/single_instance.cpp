#include "platform/os/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::os {

namespace {

Q_LOGGING_CATEGORY(lcInstancia, "coletor.instancia")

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

// Whether the path still names the file this copy made there.
bool names(const QString& path, const std::optional<FileId>& own)
{
    return own && file_id(path) == own;
}

// The folder that holds the lock where none is given, as a copy starting now works it out: Qt's
// runtime folder (which Qt makes again where it is missing, or replaces by its own fallback,
// `<tmp>/runtime-<user>`, where it cannot be made or is not the user's alone), else the temporary
// folder.
QString runtime_folder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// While a look works the runtime folder out again, Qt's warnings on the way (no XDG_RUNTIME_DIR, a
// runtime folder it cannot make, the fallback it takes instead) are left out: a start gave them
// once already, and every 10 s they would fill the log. Other messages, and other threads', pass.
thread_local bool t_quiet = false;
std::atomic<QtMessageHandler> g_passed_on { nullptr };

void leave_runtime_folder_warnings_out(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (t_quiet && text.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (const QtMessageHandler next = g_passed_on.load())
        next(type, context, text);
    else // in the instant before the handler it stands in for is known
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

QString runtime_folder_quietly()
{
    t_quiet = true;
    const QtMessageHandler before = qInstallMessageHandler(leave_runtime_folder_warnings_out);
    g_passed_on = before;
    const QString folder = runtime_folder();
    qInstallMessageHandler(before);
    t_quiet = false;
    return folder;
}

// The lock's and the socket's paths in a folder. The runtime folder is per user already; the user
// name keeps a shared temp folder apart.
QString run_control_path(const QString& folder, const QString& program, QLatin1String suffix)
{
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return QDir(folder).filePath(QStringLiteral("%1-%2.%3").arg(program, user, suffix));
}

// A lock whose path names another file now (its own removed, and maybe another copy's made there)
// is let go of without unlock(), which would remove that other file by name; QLockFile has no
// other way to close. So the object is kept, never freed, until the process ends: its descriptor
// holds a file no path names, and its flock nothing anyone asks for. One is kept for each lock lost.
void let_go(std::unique_ptr<QLockFile> lock)
{
    static_cast<void>(lock.release());
}

// Listens on a socket made at a name of this copy's own beside `path` and then moved to `path`.
// Qt's server removes, when it closes (at its end, or by itself when no descriptor is left), the
// file at the name its socket was made at, which by then is no file of anyone's: the file at
// `path` is removed by this copy, and only while the path still names it. The socket is the
// user's alone, as Qt makes it. Gives the file made, as the system knows it; none when the server
// does not listen.
std::optional<FileId> listen_at(QLocalServer& server, const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    sockaddr_un address {};
    // A path too long for a local socket is reached by no client.
    if (std::size_t(target.size()) >= sizeof address.sun_path)
        return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    QByteArray made;
    bool bound = false;
    for (int attempt = 0; attempt < 16 && !bound; ++attempt) {
        // No longer than the path itself (its file name has 8 characters at least), so it fits.
        made = folder + "/." + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, made.constData(), std::size_t(made.size()));
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (!bound && errno != EADDRINUSE)
            break;
    }
    const auto fail = [&]() -> std::optional<FileId> {
        if (bound)
            ::unlink(made.constData());
        ::close(fd);
        return std::nullopt;
    };
    // Nobody can connect before it listens, nor, once it does, anybody but the user.
    if (!bound || ::chmod(made.constData(), S_IRWXU) != 0 || ::listen(fd, server.listenBacklogSize()) != 0)
        return fail();
    const std::optional<FileId> id = file_id(QFile::decodeName(made));
    if (!id || ::rename(made.constData(), target.constData()) != 0)
        return fail();
    if (!server.listen(qintptr(fd))) {
        if (names(path, id))
            ::unlink(target.constData());
        ::close(fd);
        return std::nullopt;
    }
    return id;
}

} // namespace

struct SingleInstance::OwnFiles
{
    std::optional<FileId> lock;
    std::optional<FileId> socket;
    // What the looks that found the lock not this copy's told the log last: each change is told once.
    enum class Told { Nothing, HeldByAnother, NotMade } told = Told::Nothing;
};

SingleInstance::SingleInstance(const QString& program_name, const QString& folder)
    : m_program(program_name)
    , m_given_folder(folder)
    , m_own(std::make_unique<OwnFiles>())
    , m_refused_copy_ended(std::make_shared<std::function<void(const QList<qint64>&)>>())
    , m_refused_copy_connected(std::make_shared<std::function<void(const QList<qint64>&)>>())
{
    const QString dir = folder.isEmpty() ? runtime_folder() : folder;
    m_path = run_control_path(dir, m_program, QLatin1String("lock"));
    m_socket_path = run_control_path(dir, m_program, QLatin1String("socket"));
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a copy that finds the lock free never finds the old
    // copy still listening. Each is removed only while its path still names this copy's own file:
    // another copy may have made its own there since.
    if (m_server) {
        // Looked at while the server still holds its socket's file, which no other file can then
        // share its id with.
        const bool own = names(m_socket_path, m_own->socket);
        m_server->close();
        if (own)
            ::unlink(QFile::encodeName(m_socket_path).constData());
    }
    m_server.reset();
    m_knocking.reset();
    m_knock.reset();
    if (m_lock && m_lock->isLocked() && !names(m_path, m_own->lock))
        let_go(std::move(m_lock));
}

SingleInstance::Lock SingleInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return Lock::Taken;
    m_reason.clear();
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0) || take_over_an_ended_copys_lock(*m_lock, m_path)) {
        m_own->lock = file_id(m_path);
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
    // user holding the socket) closes itself and tells nobody. It is looked at after each
    // connection that comes or goes, and at each look, and listens again once it can.
    auto* again = new QTimer(server);
    again->setInterval(kListenAgainMs);
    QObject::connect(again, &QTimer::timeout, server, [this] { look_again(); });
    again->start();
    listen_again();
}

void SingleInstance::look_again()
{
    if (!m_server)
        return;
    const QString folder = m_given_folder.isEmpty() ? runtime_folder_quietly() : m_given_folder;
    if (run_control_path(folder, m_program, QLatin1String("lock")) == m_path && names(m_path, m_own->lock)) {
        m_own->told = OwnFiles::Told::Nothing;
        listen_again();
        return;
    }
    take_the_lock_again(folder);
}

void SingleInstance::take_the_lock_again(const QString& folder)
{
    // As a start would take it, where a start would look for it now.
    const QString path = run_control_path(folder, m_program, QLatin1String("lock"));
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && !take_over_an_ended_copys_lock(*lock, path)) {
        // Held: another copy started while this one's lock was missing, and runs; its lock and
        // socket are its own to its end. Not made: a folder given that is gone. Either is told
        // once, and this copy goes on looking, and takes the lock once it can.
        const bool held = lock->error() == QLockFile::LockFailedError;
        const OwnFiles::Told now = held ? OwnFiles::Told::HeldByAnother : OwnFiles::Told::NotMade;
        if (m_own->told != now) {
            m_own->told = now;
            if (held) {
                const std::optional<LockContent> other = read_lock(path);
                qCWarning(lcInstancia).noquote()
                    << QStringLiteral("O arquivo de controle de execução %1 é agora de outra cópia do programa "
                                      "(processo %2): esta não o remove e volta a olhar a cada %3 s.")
                           .arg(path, other ? QString::number(other->pid) : QStringLiteral("desconhecido"))
                           .arg(kListenAgainMs / 1000);
            } else {
                qCWarning(lcInstancia).noquote()
                    << QStringLiteral("O arquivo de controle de execução %1 sumiu e não pôde ser feito de novo; "
                                      "volta a tentar a cada %2 s.")
                           .arg(path)
                           .arg(kListenAgainMs / 1000);
            }
        }
        return;
    }
    // Only now is the old lock given up: removed where it is still this copy's own (the runtime
    // folder moved), let go of where its path names another file.
    if (path != m_path && names(m_path, m_own->lock))
        m_lock.reset();
    else
        let_go(std::move(m_lock));
    m_lock = std::move(lock);
    m_own->lock = file_id(path);
    m_own->told = OwnFiles::Told::Nothing;
    // The server stops listening (its close removes nothing at the socket's path), and listens
    // beside the new lock; an old socket file still this copy's own in another folder goes.
    const QString socket = run_control_path(folder, m_program, QLatin1String("socket"));
    const bool old_socket_goes = socket != m_socket_path && names(m_socket_path, m_own->socket);
    m_server->close();
    if (old_socket_goes)
        ::unlink(QFile::encodeName(m_socket_path).constData());
    m_own->socket.reset();
    m_path = path;
    m_socket_path = socket;
    qCInfo(lcInstancia).noquote()
        << QStringLiteral("O arquivo de controle de execução foi feito de novo em %1.").arg(path);
    listen_again();
}

void SingleInstance::listen_again()
{
    // Only while the lock is this copy's own is the socket's path nobody else's.
    if (!m_server || !names(m_path, m_own->lock))
        return;
    if (m_server->isListening() && names(m_socket_path, m_own->socket))
        return;
    m_server->close();
    // The new socket takes the place of whatever is at the path (a file left by a copy that died,
    // or by this server once it closed itself) at once. Without it only the hand-back after a
    // refused copy is lost, until the next try.
    m_own->socket = listen_at(*m_server, m_socket_path);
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
