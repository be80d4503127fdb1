#include "platform/os/mail_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform::os {

namespace {

// How much of a failed client's standard error is shown.
constexpr qint64 kErrorBytes = 2000;

// Keeps asking for a client's end after the watch, so that it leaves no zombie behind.
void reap_later(pid_t pid)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid] {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != 0)
            timer->deleteLater();
    });
    timer->start(1000);
}

QString read_error_text(int fd)
{
    if (fd < 0)
        return {};
    QByteArray bytes(kErrorBytes, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.resize(n > 0 ? qsizetype(n) : 0);
    return QString::fromLocal8Bit(bytes).trimmed();
}

} // namespace

bool is_mail_address(const QString& address)
{
    // The local part's characters are those an address may hold unquoted; the domain is
    // labels of letters, digits and inner hyphens joined by dots.
    static const QRegularExpression re(
        QStringLiteral(
            "^[\\p{L}\\p{N}!#$%&'*+/=?^_`{|}~-]+(\\.[\\p{L}\\p{N}!#$%&'*+/=?^_`{|}~-]+)*"
            "@[\\p{L}\\p{N}]([\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?(\\.[\\p{L}\\p{N}]([\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?)*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (address.isEmpty() || address.size() > 254 || address.front() == u'-')
        return false;
    if (address.indexOf(u'@') > 64)
        return false;
    return re.match(address).hasMatch();
}

MailRecipients mail_recipients(const QString& text)
{
    MailRecipients out;
    for (const QString& piece : text.split(u';')) {
        const QString address = piece.trimmed();
        if (address.isEmpty())
            continue;
        if (is_mail_address(address))
            out.accepted << address.toLower();
        else
            out.refused << address;
    }
    return out;
}

MailHandOff hand_to_mail_client(const QString& program, const QStringList& arguments, int watch_ms)
{
    MailHandOff result;
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) {
        if (a.contains('\0')) {
            result.reason = QStringLiteral("um argumento contém um caractere nulo");
            return result;
        }
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // Its standard error goes to a file of no name, read back should it fail; the file goes
    // away with the last process that holds it.
    const int error_fd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (error_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing of the terminal's own (its database file, its sockets) stays open in the client.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signal_set;
    sigemptyset(&signal_set);
    posix_spawnattr_setsigmask(&attributes, &signal_set);
    sigaddset(&signal_set, SIGPIPE);
    sigaddset(&signal_set, SIGINT);
    sigaddset(&signal_set, SIGTERM);
    sigaddset(&signal_set, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &signal_set);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) {
        result.reason = QString::fromLocal8Bit(std::strerror(started));
        if (error_fd >= 0)
            ::close(error_fd);
        return result;
    }

    QElapsedTimer watch;
    watch.start();
    int status = 0;
    pid_t ended = 0;
    for (;;) {
        ended = ::waitpid(pid, &status, WNOHANG);
        if (ended != 0 || watch.hasExpired(watch_ms))
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(20);
    }
    if (ended == 0) {
        reap_later(pid);
        result.outcome = MailHandOff::Outcome::HandedOver;
    } else if (ended < 0) {
        // Someone else took its status; it did start, and nothing says it failed.
        result.outcome = MailHandOff::Outcome::HandedOver;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.outcome = MailHandOff::Outcome::HandedOver;
    } else {
        result.outcome = MailHandOff::Outcome::Failed;
        result.signal = WIFSIGNALED(status);
        result.exit_code = result.signal ? WTERMSIG(status) : WEXITSTATUS(status);
        result.reason = read_error_text(error_fd);
    }
    if (error_fd >= 0)
        ::close(error_fd);
    return result;
}

} // namespace platform::os
