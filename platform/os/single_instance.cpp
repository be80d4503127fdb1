#include "platform/os/single_instance.h"

#include <QCoreApplication>
#include <QDateTime>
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
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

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

// Opens a run-control file to read it: never through a link, and only a regular file. Whatever
// else stands at its path (a FIFO would hold an open until somebody writes into it) is not read.
// -1 where it cannot be opened so.
int open_run_control_file(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat st
    {
    };
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<LockContent> read_lock(const QString& path)
{
    const int fd = open_run_control_file(path);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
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

// Whether some process holds the lock file's own lock (QLockFile takes it with flock): a live
// holder does, even one the content does not name or one in this very process, and the system
// frees it when its holder ends.
bool its_own_lock_is_held(const QString& path)
{
    const int fd = open_run_control_file(path);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// What a copy lets go of, and what copies that were killed leave behind.

// The descriptors this process has open, as /proc/self/fd lists them; none where the system does
// not tell.
std::optional<std::vector<int>> descriptors_listed()
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return std::nullopt;
    std::vector<int> listed;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0')
            listed.push_back(int(fd));
    }
    ::closedir(fds);
    return listed;
}

// Closes this process's descriptor on a lock file that `path` no longer names: the file `lost`
// where it is known, whether another name still reaches it (its folder moved) or none does; else
// the file /proc/self/fd shows as `path` removed, which only a regular file with no name left can
// be. So no file a copy made since, nor any other, is touched; and only when a single descriptor
// holds it, as the QLockFile that made it does.
void close_the_descriptor_of(const std::optional<FileId>& lost, const QString& path)
{
    // The name the system shows for the file once removed: its folder, links resolved.
    const QFileInfo named(path);
    const QString folder = QFileInfo(named.path()).canonicalFilePath();
    const QByteArray removed
        = folder.isEmpty() ? QByteArray() : QFile::encodeName(QDir(folder).filePath(named.fileName())) + " (deleted)";
    const auto holds_it = [&](int fd) {
        struct stat st
        {
        };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        if (lost)
            return FileId { st.st_dev, st.st_ino } == *lost;
        if (st.st_nlink != 0)
            return false;
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(link.constData(), target.data(), std::size_t(target.size()));
        return !removed.isEmpty() && size == removed.size() && target.startsWith(removed);
    };
    std::optional<std::vector<int>> fds = descriptors_listed();
    if (!fds && lost) {
        // Without /proc each number is asked, up to the process's limit.
        rlimit limit {};
        const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min<rlim_t>(limit.rlim_cur, 65536) : 1024;
        fds.emplace();
        for (int fd = 0; rlim_t(fd) < top; ++fd)
            fds->push_back(fd);
    }
    if (!fds)
        return;
    std::optional<int> found;
    for (const int fd : *fds) {
        if (!holds_it(fd))
            continue;
        if (found)
            return;
        found = fd;
    }
    if (found)
        ::close(*found);
}

// The name a copy binds its socket at before it moves it onto the socket's path: this mark and
// kMadeUpLetters random base-36 characters, 15 bytes. The socket's own file name,
// `<program>-<user>.socket`, has 8 bytes beside the program's name, so it is never shorter for a
// program name of 7 bytes or more ("Orvenar-Coletor" has 15): the made-up path then fits wherever
// the socket's path fits.
constexpr char kMadeUpMark[] = ".coletor-";
constexpr std::size_t kMadeUpLetters = 6;
constexpr char kBase36[] = "0123456789abcdefghijklmnopqrstuvwxyz";

QByteArray made_up_name()
{
    QByteArray name(kMadeUpMark);
    for (std::size_t letter = 0; letter < kMadeUpLetters; ++letter)
        name += kBase36[QRandomGenerator::global()->bounded(36)];
    return name;
}

// Whether `name` is `prefix` followed by `least` to `most` base-36 characters.
bool of_shape(const char* name, const char* prefix, std::size_t least, std::size_t most)
{
    const std::size_t marked = std::strlen(prefix);
    if (std::strncmp(name, prefix, marked) != 0)
        return false;
    const std::size_t letters = std::strlen(name + marked);
    return letters >= least && letters <= most && std::strspn(name + marked, kBase36) == letters;
}

// Names a copy made its socket at: this program's, and the one copies made before it carried the
// mark (`.` and up to 7 lower-case letters and digits, the form of many another program's hidden
// files too).
bool a_made_up_name(const char* name)
{
    return of_shape(name, kMadeUpMark, kMadeUpLetters, kMadeUpLetters) || of_shape(name, ".", 1, 7);
}

// Whether `name` is a guard of the lock named `lock_name`, at any depth: the lock's name and one
// `.rmlock` or more. QLockFile guards a guard it finds stale with one of its own, so a copy killed
// while it took over leaves `<lock>.rmlock`, a guard's guard, or one deeper still.
bool a_guard_name(const char* name, const QByteArray& lock_name)
{
    constexpr char kGuardMark[] = ".rmlock";
    constexpr std::size_t kGuardMarkSize = sizeof kGuardMark - 1;
    if (std::strncmp(name, lock_name.constData(), std::size_t(lock_name.size())) != 0)
        return false;
    const char* rest = name + lock_name.size();
    if (*rest == '\0')
        return false;
    for (; *rest != '\0'; rest += kGuardMarkSize)
        if (std::strncmp(rest, kGuardMark, kGuardMarkSize) != 0)
            return false;
    return true;
}

// What a name in the lock's folder may have been left as by a killed copy, told by the name alone.
// What stands there is then of that kind, or no leftover at all, whatever its age.
enum class Leftover {
    None,
    Socket, // a made-up socket name: only a socket
    Guard, // a guard of the lock, at any depth: only a regular file
};

Leftover leftover_by_its_name(const char* name, const QByteArray& lock_name)
{
    if (a_made_up_name(name))
        return Leftover::Socket;
    if (a_guard_name(name, lock_name))
        return Leftover::Guard;
    return Leftover::None;
}

// How long ago a file left by a copy must have been made (by the system's clock, as its inode tells)
// before it is taken for an ended copy's: a copy binds its socket and moves it an instant later,
// refusing connections in between; QLockFile makes a file and takes its own lock an instant later.
constexpr qint64 kLeftForMs = 10000;

// How long until the file was made more than kLeftForMs ago; 0 once it was.
qint64 until_left_long_enough(const struct stat& st)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ms = [](const timespec& at) { return qint64(at.tv_sec) * 1000 + at.tv_nsec / 1000000; };
    return std::max<qint64>(0, kLeftForMs + 1 - (ms(now) - std::max(ms(st.st_ctim), ms(st.st_mtim))));
}

// The address of a local socket at `path`; none for a path too long for one.
std::optional<sockaddr_un> local_address(const QByteArray& path)
{
    sockaddr_un address {};
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return address;
}

// Whether a connection to the local socket at `path` is refused: nobody listens on it.
bool refused(const QByteArray& path)
{
    const std::optional<sockaddr_un> address = local_address(path);
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool no
        = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return no;
}

// Removes the file `name` in the folder `dir` while it is still `seen` and its own lock is free,
// holding that lock meanwhile.
void remove_if_its_own_lock_is_free(int dir, const char* name, const struct stat& seen)
{
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened
    {
    };
    struct stat now
    {
    };
    const auto same = [&seen](const struct stat& st) { return st.st_dev == seen.st_dev && st.st_ino == seen.st_ino; };
    if (::fstat(fd, &opened) == 0 && same(opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && same(now))
        ::unlinkat(dir, name, 0);
    ::close(fd);
}

// Judges one name of a leftover's shape in the folder `dir` (at `folder`). Its kind comes first: a
// name that stands for something else than what its shape promises (a hidden file of another
// program's named like an old socket), or that is not the user's, is never a leftover, so its age
// is never asked and nothing waits for it. A socket made more than kLeftForMs ago that nobody
// listens on is removed, and a guard whose own lock is free while it is still the same file. Gives
// how long until a name too young to be judged comes of age; none for any other.
std::optional<qint64> judge_a_leftover(int dir, const QByteArray& folder, const char* name, Leftover shape)
{
    struct stat st
    {
    };
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
        return std::nullopt;
    if (shape == Leftover::Socket ? !S_ISSOCK(st.st_mode) : !S_ISREG(st.st_mode))
        return std::nullopt;
    if (const qint64 wait = until_left_long_enough(st); wait > 0)
        return wait;
    if (shape == Leftover::Guard)
        remove_if_its_own_lock_is_free(dir, name, st);
    else if (refused(folder + '/' + name))
        ::unlinkat(dir, name, 0);
    return std::nullopt;
}

// Whether this process has the file the path names open. A lock a copy made stays open in it, with
// the file's own lock, until the copy lets it go; a file another copy made in its place after it
// was removed is not. Where the system does not tell (no /proc), it is taken for open.
bool open_here(const QString& path)
{
    const std::optional<FileId> named = file_id(path);
    if (!named)
        return false;
    const std::optional<std::vector<int>> fds = descriptors_listed();
    if (!fds)
        return true;
    return std::any_of(fds->begin(), fds->end(), [&named](int fd) {
        struct stat st
        {
        };
        return ::fstat(fd, &st) == 0 && FileId { st.st_dev, st.st_ino } == *named;
    });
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
    NotAFile, // something other than a regular file: no copy's, and never read nor removed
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
// system frees that lock when its holder ends. One that names a process is judged by it, one cut
// inside its first line too (by the number it holds: it names no program, so no process runs it).
// One that names none (empty, or no number before its first line's end) is an ended copy's once
// this copy has seen it so for the grace, as the same file, with its own lock free; one written at
// least the grace ago needs no wait. Such a file names no computer: this holds in a shared folder
// too. Anything but a regular file is no copy's.
Judged judge(const QString& path, Watch& watch)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const FileId id { st.st_dev, st.st_ino };
    if (!S_ISREG(st.st_mode)) {
        watch.file.reset();
        return { Found::NotAFile, id };
    }
    if (its_own_lock_is_held(path) || !QFileInfo(path).isReadable()) {
        watch.file.reset();
        return { Found::Running, id };
    }
    if (const std::optional<LockContent> lock = read_lock(path)) {
        watch.file.reset();
        return { left_by_a_copy_that_ended(*lock) ? Found::Ended : Found::Running, id };
    }
    if (watch.file != id) {
        watch.file = id;
        watch.since.start();
    }
    if (watch.since.elapsed() >= kGraceMs || age_ms(path) >= kGraceMs)
        return { Found::Ended, id };
    return { Found::Unsure, id };
}

// What lstat shows at a path, in words for the operator's box.
QString what_stands_there(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return QStringLiteral("um arquivo comum");
    case S_IFDIR:
        return QStringLiteral("um diretório");
    case S_IFIFO:
        return QStringLiteral("um FIFO");
    case S_IFSOCK:
        return QStringLiteral("um soquete");
    case S_IFLNK:
        return QStringLiteral("um link simbólico");
    case S_IFCHR:
        return QStringLiteral("um dispositivo de caracteres");
    case S_IFBLK:
        return QStringLiteral("um dispositivo de blocos");
    default:
        return QStringLiteral("algo que não é um arquivo");
    }
}

// Something other than a regular file at a run-control path, and what it is.
struct InTheWay
{
    QString path;
    QString what;
};

// QLockFile's try at a file that looks an ended copy's goes on to its guard, `<file>.rmlock`, and
// from a guard that looks so to the guard's own: it reads each, and opens it to remove it, and a
// FIFO at any of them holds it for good. So before a try the path is looked at, and each guard
// beyond it as long as a regular file stands before it.
std::optional<InTheWay> in_the_way(const QString& path)
{
    for (QString at = path;; at += QStringLiteral(".rmlock")) {
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0)
            return std::nullopt;
        if (!S_ISREG(st.st_mode))
            return InTheWay { at, what_stands_there(st.st_mode) };
    }
}

// Why the run-control file at `path` cannot be made, in words for the operator's box.
QString not_a_file(const QString& path)
{
    const std::optional<InTheWay> found = in_the_way(path);
    return found ? QStringLiteral("%1 é %2, e não um arquivo comum").arg(found->path, found->what)
                 : QStringLiteral("%1 não é um arquivo comum").arg(path);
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

// A lock whose path names another file now (its own removed, and maybe another copy's made there)
// is let go of without unlock(), which would remove that other file by name; QLockFile has no
// other way to close. Its descriptor is closed here instead, found by its file (`lost`, where
// known), and the object is never unlocked nor destroyed, not even at exit: Qt would close the same
// number again, by then another file's, and remove the path by name. So it is leaked on purpose, a
// few hundred bytes for each lock lost, and nothing that could free it (a container, a smart
// pointer, an exit hook) may ever hold it. Where the file is known by its id (this copy's own lock)
// its descriptor is closed whether a name still reaches the file (its folder moved) or not; where
// it is not known (a race lost), the file with no name left that /proc/self/fd shows at the path;
// a file that cannot be told apart keeps its descriptor open with it.
void keep_until_the_end(std::unique_ptr<QLockFile> lock, const std::optional<FileId>& lost, const QString& path)
{
    if (lock && lock->isLocked())
        close_the_descriptor_of(lost, path);
    static_cast<void>(lock.release());
}

// Lets go of a lock this copy took a moment ago: unlocked (its file removed) while the path still
// names the file this process holds, kept as it is otherwise (a race lost).
void let_go(std::unique_ptr<QLockFile>& lock, const QString& path)
{
    if (lock && lock->isLocked() && !open_here(path))
        keep_until_the_end(std::move(lock), std::nullopt, path);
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
        if (in_the_way(path))
            return false;
        if (guard.tryLock(0))
            return true;
        if (guard.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        const Judged found = judge(path, watch);
        if (found.found == Found::NotAFile)
            return false;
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
    Waiting, // the lock names no process, not yet for the grace: it is looked at again
    NotMade, // the lock file cannot be made (a full or read-only folder, a size limit)
    NotAFile, // something other than a regular file at the lock's path or a guard's (in_the_way)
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
        return in_the_way(guard_path) ? TakeOver::NotAFile : TakeOver::Stays;
    // Judged again under the guard, as the same file. A lock that another copy has taken over and
    // written meanwhile is a running copy's; one it has just made, and not written yet, its own
    // lock tells.
    const Judged now = judge(path, watch);
    if (now.found == Found::NotAFile)
        return TakeOver::NotAFile;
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
    if (in_the_way(path))
        return TakeOver::NotAFile;
    return lock.tryLock(0) ? TakeOver::Taken : TakeOver::Again;
}

// One try at the lock at `path`, as a start and the running copy's look both make it: free, it is
// taken; an ended copy's, it is taken over (within the deadline). Once taken it is read back: a
// copy that removed this one's file an instant after it was made (it judged the file an ended
// copy's) has made its own in its place, and this one's is let go of. `lock` is made when missing,
// and is missing again after a race lost.
TakeOver try_the_lock(std::unique_ptr<QLockFile>& lock, const QString& path, Watch& watch,
                      const QDeadlineTimer& deadline)
{
    if (!lock) {
        lock = std::make_unique<QLockFile>(path);
        lock->setStaleLockTime(0);
    }
    // Nothing but a file is waited on, judged or removed here: only the user or an administrator can
    // put anything else in the user's own folder, and they are told.
    if (in_the_way(path))
        return TakeOver::NotAFile;
    TakeOver outcome = TakeOver::Taken;
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return TakeOver::NotMade;
        switch (const Judged found = judge(path, watch); found.found) {
        case Found::NotAFile:
            return TakeOver::NotAFile;
        case Found::Nothing:
            return TakeOver::Again;
        case Found::Running:
            return TakeOver::Running;
        case Found::Unsure:
            return TakeOver::Waiting;
        case Found::Ended:
            outcome = take_over_an_ended_copys_lock(*lock, path, watch, deadline);
            break;
        }
    }
    if (outcome != TakeOver::Taken || open_here(path))
        return outcome;
    let_go(lock, path);
    return TakeOver::Again;
}

// How long a look of the running copy may spend on an ended copy's lock where a start would look
// for it now. The look runs on the event loop, so it waits for no grace: the next look, 10 s on,
// finds a file that names no copy older than the grace.
constexpr int kLookTakeOverMs = 300;

// The system's reason why a file cannot be made in the folder: a file larger than a lock file is
// written there, synced (a full disk may tell only then) and removed. Empty when it could be.
QString why_the_folder_takes_no_file(const QString& folder)
{
    const QByteArray path
        = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".single-instance-%1.test").arg(::getpid())));
    // Never through a link another user left in a shared temporary folder.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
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

// Why a folder cannot hold the user's run-control files, judged as Qt judges its runtime folder:
// one that is missing is made, mode 0700; one that stands must be a directory, not a link, the
// user's, and nobody else's to enter, read or write (mode 0700). Empty when it can.
QString why_not_the_users_own(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), S_IRWXU) == 0)
        return {};
    if (errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("não é um diretório, mas %1").arg(what_stands_there(st.st_mode));
    // The user a program runs as stays the same while it runs.
    static const uid_t user = ::geteuid();
    if (st.st_uid != user)
        return QStringLiteral("pertence a outro usuário (UID %1)").arg(st.st_uid);
    // The bits Qt compares: a set-group-id bit that a folder made in the temporary folder may
    // inherit from it lets nobody in.
    if ((st.st_mode & 0777) != S_IRWXU)
        return QStringLiteral("não é só deste usuário (modo %1, e não 0700)").arg(st.st_mode & 0777, 4, 8, QChar(u'0'));
    return {};
}

// The user's name as Qt puts it in its fallback folder's name: the effective user's, from the user
// database (empty where it has none). It cannot change while the program runs, and reading it may
// take a dozen system calls: it is read once.
QString users_name_as_qt_gives_it()
{
    static const QString name = [] {
        const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? std::size_t(size) : 1024);
        passwd entry {};
        passwd* found = nullptr;
        ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        return found ? QFile::decodeName(found->pw_name) : QString();
    }();
    return name;
}

// Where the run-control files go when no folder is given, and, where that folder cannot be had,
// why (the start is then refused).
struct WhereToRun
{
    QString folder;
    QString problem;
};

// The folders tried in turn where none is given: XDG_RUNTIME_DIR (where it is set), Qt's fallback
// `<tmp>/runtime-<user>`, and last the program's own, `<tmp>/<program>-<uid>`. Named once: the
// program's environment and user do not change while it runs.
QStringList folders_to_try(const QString& program)
{
    QStringList folders;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        folders << runtime;
    const QString tmp = QDir::tempPath();
    folders << tmp + QStringLiteral("/runtime-") + users_name_as_qt_gives_it()
            << QStringLiteral("%1/%2-%3").arg(tmp, program).arg(::geteuid());
    return folders;
}

// Qt's rule for the runtime folder (XDG_RUNTIME_DIR where it is the user's own, else
// `<tmp>/runtime-<user>` where that is), and where Qt gives none, a folder of the program's own in
// the temporary folder, judged by the same rule, that another user cannot have made first without
// being seen; never the temporary folder itself, where any user may put anything at the lock's
// path. The start tells the log why it passed a folder over; a look tells nothing (it would every
// 10 s), and costs a couple of system calls a folder.
WhereToRun work_out_the_folder(const QStringList& folders, bool tell)
{
    QString problem;
    for (const QString& folder : folders) {
        problem = why_not_the_users_own(folder);
        if (problem.isEmpty())
            return { folder, {} };
        if (tell && &folder != &folders.last())
            qCWarning(lcInstancia).noquote()
                << QStringLiteral("A pasta %1 não serve para os arquivos de controle de execução: %2.")
                       .arg(folder, problem);
    }
    return { folders.last(), problem };
}

// The lock's and the socket's paths in a folder. The runtime folder is per user already; the user
// name keeps a shared folder apart.
QString run_control_path(const QString& folder, const QString& program, const QString& user, QLatin1String suffix)
{
    return QDir(folder).filePath(QStringLiteral("%1-%2.%3").arg(program, user, suffix));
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
    // A path too long for a local socket is reached by no client.
    if (!local_address(target))
        return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    QByteArray made;
    bool bound = false;
    for (int attempt = 0; attempt < 16 && !bound; ++attempt) {
        made = folder + '/' + made_up_name();
        // Never longer than the path itself for this program (made_up_name says why); a program
        // name shorter than 7 bytes might make it too long.
        const std::optional<sockaddr_un> address = local_address(made);
        if (!address)
            break;
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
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

// How long a pass of the clearing works on end before it lets the event loop turn, and how soon it
// then goes on where it stopped.
constexpr int kClearForAtMostMs = 300;
constexpr int kClearOnAfterMs = 100;

// What killed copies leave in the folder of the lock this copy holds is cleared when there is
// something to clear, not on a timer: the folder is read whole once when the copy takes the lock
// there; then each name of their shape the system tells of (inotify) as made in the folder is
// judged alone, and one too young to be judged yet has the folder read again when it comes of age
// (nothing is kept of it to judge it alone then). While no such name is there nothing runs. Where
// the system does not tell, the 10 s look clears instead.
//
// A pass over the folder works for kClearForAtMostMs at most, and goes on from where it stopped
// kClearOnAfterMs later: a folder full of names that are never removed (another program of the
// user listening on thousands of sockets of that shape) is gone through once, and then costs
// nothing more. Nothing is kept of each name; what is kept is the folder's: the folder open, where
// the pass under way stands, and the soonest moment a name met comes of age.
class LitterWatch
{
public:
    LitterWatch() = default;
    LitterWatch(const LitterWatch&) = delete;
    LitterWatch& operator=(const LitterWatch&) = delete;
    ~LitterWatch()
    {
        m_news.reset();
        if (m_inotify >= 0)
            ::close(m_inotify);
        if (m_folder_read)
            ::closedir(m_folder_read);
    }

    // The lock is now this copy's at `lock_path`: its folder is watched (in place of any other)
    // and read whole once.
    void follow(const QString& lock_path)
    {
        m_lock_name = QFile::encodeName(QFileInfo(lock_path).fileName());
        m_folder = QFile::encodeName(QFileInfo(lock_path).path());
        if (m_folder_read)
            ::closedir(m_folder_read);
        m_folder_read = ::opendir(m_folder.constData());
        m_under_way = false;
        watch(m_folder);
        clear();
    }

    // At the copy's look: only where the system tells nothing of the folder.
    void look()
    {
        if (!m_folder.isEmpty() && m_watch < 0)
            clear();
    }

    void clear_for_at_most(int ms) { m_clear_for_ms = ms; }

private:
    void watch(const QByteArray& folder)
    {
        if (m_inotify < 0 && QCoreApplication::instance()) {
            m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (m_inotify >= 0) {
                m_news = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
                QObject::connect(m_news.get(), &QSocketNotifier::activated, m_news.get(), [this] { read_news(); });
            }
        }
        if (m_inotify < 0)
            return;
        if (m_watch >= 0)
            ::inotify_rm_watch(m_inotify, m_watch);
        m_watch = ::inotify_add_watch(m_inotify, folder.constData(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    }

    // Goes on with the pass under way, or begins one at the top of the folder.
    void clear()
    {
        if (!m_folder_read)
            m_folder_read = ::opendir(m_folder.constData());
        if (!m_folder_read)
            return;
        if (!m_under_way) {
            ::rewinddir(m_folder_read);
            m_under_way = true;
            m_comes_of_age = QDeadlineTimer(QDeadlineTimer::Forever);
        }
        const QDeadlineTimer slice(m_clear_for_ms);
        const int dir = ::dirfd(m_folder_read);
        while (const dirent* entry = ::readdir(m_folder_read)) {
            if (const Leftover shape = leftover_by_its_name(entry->d_name, m_lock_name); shape != Leftover::None)
                if (const std::optional<qint64> wait = judge_a_leftover(dir, m_folder, entry->d_name, shape))
                    m_comes_of_age = std::min(m_comes_of_age, QDeadlineTimer(*wait));
            if (slice.hasExpired()) {
                clear_at(QDeadlineTimer(kClearOnAfterMs));
                return;
            }
        }
        m_under_way = false;
        clear_at(m_comes_of_age);
    }

    // The next clearing at `at`, in place of any other; none where `at` never comes.
    void clear_at(const QDeadlineTimer& at)
    {
        if (at.isForever()) {
            if (m_due)
                m_due->stop();
            return;
        }
        if (!m_due) {
            m_due = std::make_unique<QTimer>();
            m_due->setSingleShot(true);
            m_due->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_due.get(), &QTimer::timeout, m_due.get(), [this] { clear(); });
        }
        m_due->start(int(std::clamp<qint64>(at.remainingTime(), 0, kLeftForMs + 1)));
    }

    // A name of a killed copy's shape made in the folder is judged alone, or its coming of age
    // awaited; any other name made there, one gone again (the copy's own made-up name, its socket
    // moved onto its path already), or one of another kind than its shape promises, costs no read
    // of the folder. Only when the system lost count of what it told (its queue overflowed) is the
    // folder read whole.
    void read_news()
    {
        alignas(inotify_event) char buffer[4096];
        bool lost = false;
        for (;;) {
            const ssize_t size = ::read(m_inotify, buffer, sizeof buffer);
            if (size <= 0)
                break;
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW)
                    lost = true;
                else if (event->wd == m_watch && (event->mask & IN_IGNORED))
                    m_watch = -1; // the folder went: the look takes the lock again, and follows it
                else if (event->wd == m_watch && event->len > 0)
                    judge_news(event->name);
            }
        }
        if (lost)
            read_whole_after_the_pass_under_way(QDeadlineTimer(0));
    }

    void judge_news(const char* name)
    {
        const Leftover shape = leftover_by_its_name(name, m_lock_name);
        if (shape == Leftover::None || !m_folder_read)
            return;
        if (const std::optional<qint64> wait = judge_a_leftover(::dirfd(m_folder_read), m_folder, name, shape))
            read_whole_after_the_pass_under_way(QDeadlineTimer(*wait));
    }

    // The folder is read whole at `at`, or at the end of the pass under way where that comes later:
    // that pass may have gone by the place of a name made since it began, and a pass prompted
    // meanwhile goes on with it, never starts again at the top.
    void read_whole_after_the_pass_under_way(const QDeadlineTimer& at)
    {
        if (m_under_way)
            m_comes_of_age = std::min(m_comes_of_age, at);
        else if (!m_due || !m_due->isActive() || at.remainingTime() < m_due->remainingTime())
            clear_at(at);
    }

    QByteArray m_folder;
    QByteArray m_lock_name;
    int m_inotify = -1;
    int m_watch = -1;
    std::unique_ptr<QSocketNotifier> m_news;
    std::unique_ptr<QTimer> m_due;
    // The folder, read from where the pass under way stopped.
    DIR* m_folder_read = nullptr;
    bool m_under_way = false;
    // When the pass ends: the soonest moment a name it met, or one told of meanwhile, comes of age.
    QDeadlineTimer m_comes_of_age { QDeadlineTimer::Forever };
    int m_clear_for_ms = kClearForAtMostMs;
};

} // namespace

struct SingleInstance::OwnFiles
{
    std::optional<FileId> lock;
    std::optional<FileId> socket;
    // What the looks that found the lock not this copy's told the log last: each change is told once.
    enum class Told { Nothing, HeldByAnother, NotMade, NotAFile, NoFolder } told = Told::Nothing;
    // Whether `now` is news to the log.
    bool news(Told now) { return std::exchange(told, now) != now; }
    // A lock at the place a start would look for it that names no copy, as the looks have seen it.
    Watch watch;
    LitterWatch litter;
};

SingleInstance::SingleInstance(const QString& program_name, const QString& folder)
    : m_program(program_name)
    , m_given_folder(folder)
    , m_folders(folder.isEmpty() ? folders_to_try(program_name) : QStringList())
    , m_user(qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME")))
    , m_own(std::make_unique<OwnFiles>())
    , m_refused_copy_ended(std::make_shared<std::function<void(qint64, const QList<qint64>&)>>())
    , m_refused_copy_connected(std::make_shared<std::function<void(const QList<qint64>&)>>())
{
    QString dir = folder;
    if (dir.isEmpty()) {
        const WhereToRun where = work_out_the_folder(m_folders, true);
        dir = where.folder;
        m_no_folder = where.problem;
    }
    m_path = run_control_path(dir, m_program, m_user, QLatin1String("lock"));
    m_socket_path = run_control_path(dir, m_program, m_user, QLatin1String("socket"));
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
        keep_until_the_end(std::move(m_lock), m_own->lock, m_path);
}

SingleInstance::Lock SingleInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return Lock::Taken;
    m_reason = m_no_folder;
    if (!m_reason.isEmpty())
        return Lock::NotTaken;
    const QDeadlineTimer deadline(kTakeOverWithinMs);
    Watch watch;
    TakeOver outcome = try_the_lock(m_lock, m_path, watch, deadline);
    while ((outcome == TakeOver::Again || outcome == TakeOver::Waiting) && !deadline.hasExpired()) {
        if (outcome == TakeOver::Waiting)
            QThread::msleep(kLookAgainMs);
        outcome = try_the_lock(m_lock, m_path, watch, deadline);
    }
    if (outcome == TakeOver::Taken) {
        m_own->lock = file_id(m_path);
        m_own->litter.follow(m_path);
        listen();
        return Lock::Taken;
    }
    // Refused at once, whatever stands there left as it is: no copy's, and nothing to wait for.
    if (outcome == TakeOver::NotAFile) {
        m_reason = not_a_file(m_path);
        return Lock::NotTaken;
    }
    const bool held = outcome != TakeOver::NotMade;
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

void SingleInstance::when_a_refused_copy_ends(std::function<void(qint64, const QList<qint64>&)> hook)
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
    const std::weak_ptr<std::function<void(qint64, const QList<qint64>&)>> hook = m_refused_copy_ended;
    const std::weak_ptr<std::function<void(const QList<qint64>&)>> connected = m_refused_copy_connected;
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server, hook, connected] {
        while (QLocalSocket* copy = server->nextPendingConnection()) {
            // Nothing is read: the connection's end is the whole message, and who made it is
            // known from the connection itself.
            m_refused.emplace_back(copy, peer_process(*copy));
            QObject::connect(copy, &QLocalSocket::readyRead, copy, [copy] { copy->readAll(); });
            QObject::connect(copy, &QLocalSocket::disconnected, copy, [this, copy, hook] {
                copy->deleteLater();
                qint64 ended = 0;
                for (const auto& refused : m_refused)
                    if (refused.first == copy)
                        ended = refused.second;
                std::erase_if(m_refused, [copy](const auto& refused) { return refused.first == copy; });
                listen_again();
                if (const auto h = hook.lock(); h && *h)
                    (*h)(ended, refused_copies());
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
    // Never early, as a coarse timer may be by up to 5 %: the first look then finds what copies
    // killed before this start left old enough to go.
    again->setTimerType(Qt::PreciseTimer);
    QObject::connect(again, &QTimer::timeout, server, [this] { look_again(); });
    again->start();
    listen_again();
}

void SingleInstance::look_again()
{
    if (!m_server)
        return;
    const WhereToRun where
        = m_given_folder.isEmpty() ? work_out_the_folder(m_folders, false) : WhereToRun { m_given_folder, {} };
    // Where no folder of the user's own can be had now, the lock stays where it is.
    if (!where.problem.isEmpty()) {
        if (m_own->news(OwnFiles::Told::NoFolder))
            qCWarning(lcInstancia).noquote()
                << QStringLiteral("A pasta %1 não serve para os arquivos de controle de execução: %2; volta a olhar a "
                                  "cada %3 s.")
                       .arg(where.folder, where.problem)
                       .arg(kListenAgainMs / 1000);
        return;
    }
    const QString& folder = where.folder;
    if (run_control_path(folder, m_program, m_user, QLatin1String("lock")) == m_path && names(m_path, m_own->lock)) {
        m_own->told = OwnFiles::Told::Nothing;
        listen_again();
    } else {
        take_the_lock_again(folder);
    }
    if (names(m_path, m_own->lock))
        m_own->litter.look();
}

void SingleInstance::clear_for_at_most(int ms)
{
    m_own->litter.clear_for_at_most(ms);
}

void SingleInstance::take_the_lock_again(const QString& folder)
{
    // As a start would take it, where a start would look for it now.
    const QString path = run_control_path(folder, m_program, m_user, QLatin1String("lock"));
    std::unique_ptr<QLockFile> lock;
    const TakeOver outcome = try_the_lock(lock, path, m_own->watch, QDeadlineTimer(kLookTakeOverMs));
    if (outcome != TakeOver::Taken) {
        // Held: another copy started while this one's lock was missing, and runs; its lock and
        // socket are its own to its end. Not made: a folder given that is gone. Not a file: what
        // the user or an administrator put at the lock's path, or a guard's, stays there. Each is
        // told once, and this copy goes on looking, and takes the lock once it can.
        const OwnFiles::Told now = outcome == TakeOver::NotMade ? OwnFiles::Told::NotMade
            : outcome == TakeOver::NotAFile                     ? OwnFiles::Told::NotAFile
                                                                : OwnFiles::Told::HeldByAnother;
        if (!m_own->news(now))
            return;
        if (now == OwnFiles::Told::HeldByAnother) {
            const std::optional<LockContent> other = read_lock(path);
            qCWarning(lcInstancia).noquote()
                << QStringLiteral("O arquivo de controle de execução %1 é agora de outra cópia do programa "
                                  "(processo %2): esta não o remove e volta a olhar a cada %3 s.")
                       .arg(path, other ? QString::number(other->pid) : QStringLiteral("desconhecido"))
                       .arg(kListenAgainMs / 1000);
        } else if (now == OwnFiles::Told::NotAFile) {
            qCWarning(lcInstancia).noquote()
                << QStringLiteral("O arquivo de controle de execução não pôde ser feito de novo: %1; nada é removido, "
                                  "e volta a olhar a cada %2 s.")
                       .arg(not_a_file(path))
                       .arg(kListenAgainMs / 1000);
        } else {
            qCWarning(lcInstancia).noquote()
                << QStringLiteral("O arquivo de controle de execução %1 sumiu e não pôde ser feito de novo; "
                                  "volta a tentar a cada %2 s.")
                       .arg(path)
                       .arg(kListenAgainMs / 1000);
        }
        return;
    }
    // Only now is the old lock given up: removed where it is still this copy's own (the runtime
    // folder moved), let go of where its path names another file.
    if (path != m_path && names(m_path, m_own->lock))
        m_lock.reset();
    else
        keep_until_the_end(std::move(m_lock), m_own->lock, m_path);
    m_lock = std::move(lock);
    m_own->lock = file_id(path);
    m_own->told = OwnFiles::Told::Nothing;
    // The server stops listening (its close removes nothing at the socket's path), and listens
    // beside the new lock; an old socket file still this copy's own in another folder goes.
    const QString socket = run_control_path(folder, m_program, m_user, QLatin1String("socket"));
    const bool old_socket_goes = socket != m_socket_path && names(m_socket_path, m_own->socket);
    m_server->close();
    if (old_socket_goes)
        ::unlink(QFile::encodeName(m_socket_path).constData());
    m_own->socket.reset();
    m_path = path;
    m_socket_path = socket;
    m_own->litter.follow(m_path);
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
    // As a start judges it. A file that names no copy is an ended copy's here only once written
    // the grace ago: this look is not watched from one time to the next.
    Watch unwatched;
    const Found found = judge(m_path, unwatched).found;
    // Anything but a file at the path is no copy's lock.
    return found == Found::Nothing || found == Found::Ended || found == Found::NotAFile;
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
