// Start-up: the date-format check, one running copy, the database choice and the shared
// connection, each ending the program the way operators know.
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Main.h"
#include "database/Schema.h"
#include "platform/os/single_instance.h"
#include "platform/os/x_keyboard.h"
#include "platform/ui/modal.h"
#include "tests/support/ComoNinguem.h"
#include "tests/support/FakeConnector.h"
#include "tests/support/LimiteDeGravacao.h"
#include "tests/support/SkipOutsideCi.h"
#include "tests/support/Terminais.h"
#include "tests/support/XvfbDisplay.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::ui;

namespace {

ModalAnswer choose(int row)
{
    return [row](QDialog& dialog) {
        // Another box in its place is left open: the script tells it.
        if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstBD"))) {
            list->setCurrentRow(row);
            click(QStringLiteral("&Ok"))(dialog);
        }
    };
}

// Set in a copy of this program that runs the terminal's whole start-up instead of the tests.
constexpr char kTerminal[] = "TST_START_UP_TERMINAL";

// The terminal's entry point, its box answered with Ok; what the boxes said goes to the output,
// one line each (a second box would be a failure of the script, and closed).
int run_as_terminal(int argc, char* argv[])
{
    ModalScript script;
    script.answer(press(QMessageBox::Ok));
    const int status = mod_Coletor::Main(argc, argv, [] { return new QWidget; });
    for (const ModalScript::Shown& shown : script.shown())
        std::fprintf(stdout, "%s\n", qUtf8Printable(shown.text));
    return status;
}

// Set in a copy of this program that shows two windows on an X display instead of running the
// tests.
constexpr char kWindows[] = "TST_START_UP_WINDOWS";

// A refused copy's box is made before the terminal's window maps and shown after it: window B is
// made first, window T shown, then B shown (each partly clear of the other, so each is exposed
// wherever it is stacked), in a program whose windows take the keyboard when they map. Once B is
// exposed, its map has been handled: B's and T's ids go to the output, and the program waits for a
// line on its input.
int show_b_after_t(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    platform::os::take_x_keyboard_when_shown();
    QWindow b;
    QWindow t;
    t.setGeometry(0, 0, 400, 300);
    b.setGeometry(300, 200, 400, 300);
    b.create();
    t.show();
    if (!QTest::qWaitForWindowExposed(&t))
        return 2;
    b.show();
    if (!QTest::qWaitForWindowExposed(&b))
        return 3;
    std::printf("%llu %llu\n", static_cast<unsigned long long>(b.winId()), static_cast<unsigned long long>(t.winId()));
    std::fflush(stdout);
    std::getchar();
    return 0;
}

// A copy that holds the lock and starts to listen only when told (listen_now), as a copy does a
// moment after it took the lock.
class ListensLate : public platform::os::SingleInstance
{
public:
    explicit ListensLate(const QString& folder)
        : SingleInstance(QStringLiteral("tst-coletor"), folder)
    {
    }
    void listen_now()
    {
        SingleInstance::listen();
        listened.start();
    }
    QElapsedTimer listened; // valid once it listens

protected:
    void listen() override { }
};

// A copy whose look at its lock, due every 10 s, a test may also make at once.
class LooksWhenTold : public platform::os::SingleInstance
{
public:
    using SingleInstance::SingleInstance;
    void look_now() { look_again(); }
};

// A file as it is seen now: which file the system knows by its path, and what it holds (nothing
// read from a socket). Not there, nothing.
struct Seen
{
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray bytes;
    bool operator==(const Seen&) const = default;
};

std::optional<Seen> seen(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    Seen file { st.st_dev, st.st_ino, {} };
    if (QFile f(path); S_ISREG(st.st_mode) && f.open(QIODevice::ReadOnly))
        file.bytes = f.readAll();
    return file;
}

// A terminal run as a child, its run-control file in `folder`: off screen, dates day first, the
// system's messages in English.
QProcessEnvironment terminal_environment(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_TIME"), QStringLiteral("pt_BR.UTF-8"));
    return env;
}

struct Child
{
    bool mounted = false;
    int status = -1;
    QStringList shown; // the texts of its boxes
    QString error_output;
    QStringList left; // what its folder held once it ended
};

// The terminal, as a child of its own, with its runtime folder (XDG_RUNTIME_DIR) at `folder` on
// a tmpfs of one page, filled up, in a mount namespace of its own. Not mounted where no tmpfs can
// be mounted.
Child run_terminal_on_a_full_folder(const QString& folder)
{
    const QString script = uR"(set -u
folder=$1; listing=$2; shift 2
mount -t tmpfs -o size=4k,mode=0700 tmpfs "$folder" || exit 97
cat /dev/zero > "$folder/cheio" 2>/dev/null
[ $# -eq 0 ] && exit 0
"$@"
status=$?
ls -A "$folder" > "$listing" || exit 98
exit $status)"_qs;
    const QString listing = folder + QStringLiteral(".lista");
    const QStringList namespace_of_its_own = {
        QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), folder, listing
    };
    Child child;
    QProcess trial;
    trial.start(QStringLiteral("unshare"), namespace_of_its_own);
    if (!trial.waitForFinished(30000) || trial.exitStatus() != QProcess::NormalExit || trial.exitCode() != 0) {
        child.error_output = QString::fromLocal8Bit(trial.readAllStandardError());
        return child;
    }
    child.mounted = true;

    QProcessEnvironment env = terminal_environment(folder);
    env.insert(QString::fromLatin1(kTerminal), QStringLiteral("1"));
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.start(QStringLiteral("unshare"),
                   namespace_of_its_own + QStringList { QCoreApplication::applicationFilePath() });
    if (!terminal.waitForFinished(60000)) {
        terminal.kill();
        terminal.waitForFinished();
    }
    child.status = terminal.exitStatus() == QProcess::NormalExit ? terminal.exitCode() : -1;
    child.shown = QString::fromUtf8(terminal.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    child.error_output = QString::fromUtf8(terminal.readAllStandardError());
    QFile left(listing);
    if (left.open(QIODevice::ReadOnly))
        child.left = QString::fromUtf8(left.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return child;
}

// The id of a child that has ended: no process has it now.
pid_t a_pid_that_ended()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    if (pid < 0 || ::waitpid(pid, nullptr, 0) != pid)
        return -1;
    return pid;
}

// A lock file as QLockFile writes it, one line each: the process, its program's file name, the
// host name, the machine's id, the boot's id (the last two left out when empty, as an older Qt
// writes it).
bool write_lock(const QString& path, qint64 pid, const QString& host, const QByteArray& machine = {},
                const QByteArray& boot = {})
{
    QByteArray text = QByteArray::number(pid) + '\n'
        + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' + host.toUtf8() + '\n';
    if (!machine.isEmpty() || !boot.isEmpty())
        text += machine + '\n' + boot + '\n';
    QFile lock(path);
    return pid > 0 && lock.open(QIODevice::WriteOnly) && lock.write(text) == text.size();
}

// A lock file as a copy of this program leaves it when it ends without removing it: its process
// is gone. Cloned from another system image, it names another machine (machine).
bool write_lock_of_a_copy_that_ended(const QString& path, const QByteArray& machine = {})
{
    return write_lock(path, a_pid_that_ended(), QSysInfo::machineHostName(), machine,
                      machine.isEmpty() ? QByteArray() : QSysInfo::bootUniqueId());
}

// Set in a copy of this program that only waits to be ended: a process alive as this program.
constexpr char kWaiting[] = "TST_START_UP_WAITING";

// Set in copies of this program that only try the lock, several at once: the lock's folder, the
// folder where they meet to start together, the file whose coming ends them and how many meet
// (3 when left out), joined by '|'.
constexpr char kCopy[] = "TST_START_UP_COPY";

// One copy's try: what acquire() answered and how long it took, in ms, on the output; it holds
// what it got until the test lays the end file, so that the copies after it find it held.
int run_as_a_copy(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList folders = qEnvironmentVariable(kCopy).split(u'|');
    try {
        testsupport::Barreira(folders.at(1), folders.size() > 3 ? folders.at(3).toInt() : 3).esperar();
        platform::os::SingleInstance copy(QStringLiteral("tst-coletor"), folders.at(0));
        QElapsedTimer clock;
        clock.start();
        const platform::os::SingleInstance::Lock lock = copy.acquire();
        std::fprintf(stdout, "%s %lld\n",
                     lock == platform::os::SingleInstance::Lock::Taken               ? "Taken"
                         : lock == platform::os::SingleInstance::Lock::HeldByAnother ? "HeldByAnother"
                                                                                     : "NotTaken",
                     static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        testsupport::esperar_largada(folders.at(2));
    } catch (const std::exception& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    return 0;
}

// Set in a copy of this program that takes the lock and holds it, its event loop turning, until it
// is killed: the lock's folder and how long a pass of its clearing works (ms; 0 for the terminal's
// own), joined by '|'.
constexpr char kHolding[] = "TST_START_UP_HOLDING";

// A copy whose passes over its folder work for `ms` at most before its event loop turns.
class ClearsForAtMost : public platform::os::SingleInstance
{
public:
    ClearsForAtMost(const QString& folder, int ms)
        : SingleInstance(QStringLiteral("tst-coletor"), folder)
    {
        if (ms > 0)
            clear_for_at_most(ms);
    }
};

// Once it holds the lock, its process id goes to the output.
int hold_the_lock(int argc, char* argv[])
{
    // Its parent is strace, whose end would otherwise leave it running for good.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    const QStringList given = qEnvironmentVariable(kHolding).split(u'|');
    ClearsForAtMost copy(given.at(0), given.value(1).toInt());
    if (copy.acquire() != platform::os::SingleInstance::Lock::Taken)
        return 1;
    std::printf("%lld\n", static_cast<long long>(::getpid()));
    std::fflush(stdout);
    return app.exec();
}

// A copy of this program, trying the lock in `folder` alone, killed by strace at its first call of
// `calls` (system calls, joined by commas) on `file`, or at its first call of them at all where no
// file is named. Empty when that is done, else what went otherwise.
QString kill_a_copy_at(const QString& calls, const QString& folder, const QString& meeting, const QString& file)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kCopy),
               QStringList { folder, meeting, meeting + QStringLiteral(".end"), QStringLiteral("1") }.join(u'|'));
    QProcess copy;
    testsupport::die_with_parent(copy);
    copy.setProcessEnvironment(env);
    const QStringList on_file = file.isEmpty() ? QStringList() : QStringList { QStringLiteral("-P"), file };
    copy.start(
        QStringLiteral("strace"),
        QStringList { QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null") }
            + on_file
            + QStringList { QStringLiteral("-e"), QStringLiteral("trace=") + calls, QStringLiteral("-e"),
                            QStringLiteral("inject=%1:signal=KILL").arg(calls),
                            QCoreApplication::applicationFilePath() });
    if (!copy.waitForFinished(30000)) {
        copy.kill();
        copy.waitForFinished();
        return QStringLiteral("the copy was not killed within 30 s");
    }
    const QString said = QString::fromLocal8Bit(copy.readAllStandardOutput() + copy.readAllStandardError());
    if (copy.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("status %1: %2").arg(copy.exitCode()).arg(said);
    return {};
}

// The same, killed as it writes `file` (the lock, or its guard): the file is left made and empty,
// as a copy killed between making it and writing its id leaves it.
QString kill_a_copy_as_it_writes(const QString& folder, const QString& meeting, const QString& file)
{
    if (const QString why = kill_a_copy_at(QStringLiteral("write"), folder, meeting, file); !why.isEmpty())
        return why;
    if (!QFileInfo::exists(file) || QFileInfo(file).size() != 0)
        return QStringLiteral("killed, but %1 is not an empty file").arg(file);
    return {};
}

// How many descriptors this process has open now.
int descriptors_open()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// A local socket bound at `path`, as a copy leaves it when killed after binding it (closed), or
// listened on: its descriptor then, else 0; -1 where it could not be made.
int bound_socket(const QString& path, bool listening)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || (listening && ::listen(fd, 4) != 0)) {
        ::close(fd);
        return -1;
    }
    if (listening)
        return fd;
    ::close(fd);
    return 0;
}

// A file's modification time set `seconds` from now.
bool written_at(const QString& path, qint64 seconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime);
}

// Something other than a regular file made at `path`: "FIFO", "directory", "socket" (bound, nobody
// listening), or "link" (to `other`, a regular file of the user's).
bool make_a_non_file(const QString& kind, const QString& path, const QString& other)
{
    const QByteArray at = QFile::encodeName(path);
    if (kind == QLatin1String("FIFO"))
        return ::mkfifo(at.constData(), 0600) == 0;
    if (kind == QLatin1String("directory"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("link"))
        return QFile::link(other, path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::size_t(at.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, at.constData(), std::size_t(at.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Every entry of a folder as it is seen now, by name.
QMap<QString, std::optional<Seen>> seen_in(const QString& folder)
{
    QMap<QString, std::optional<Seen>> entries;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        entries.insert(name, seen(QDir(folder).filePath(name)));
    return entries;
}

// While it stands, a FIFO at `path` on which this process waits for longer than `after_ms` to open
// it (for a writer to come, or for a reader) is opened at its other end, once and again, so the
// wait ends and the test can tell it happened, instead of waiting for good.
class FifoWaitEnder
{
public:
    FifoWaitEnder(const QString& path, int after_ms)
        : m_path(QFile::encodeName(path))
        , m_thread([this, after_ms] {
            QElapsedTimer clock;
            clock.start();
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (clock.elapsed() < after_ms)
                    continue;
                // Opened without waiting: each end succeeds only where the other end waits, or
                // (to read) always, which ends a wait to write.
                for (const int flags : { O_WRONLY, O_RDONLY })
                    if (const int fd = ::open(m_path.constData(), flags | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                        ::close(fd);
                        m_ended = m_ended || flags == O_WRONLY;
                    }
            }
        })
    {
    }
    ~FifoWaitEnder()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoWaitEnder(const FifoWaitEnder&) = delete;
    FifoWaitEnder& operator=(const FifoWaitEnder&) = delete;
    // Whether a wait to read had to be ended.
    bool ended() const { return m_ended; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_ended { false };
    std::thread m_thread;
};

// Environment variables set (or unset, for an empty value) while it stands, and then put back.
class EnvironmentFor
{
public:
    explicit EnvironmentFor(const QList<std::pair<const char*, QString>>& values)
    {
        for (const auto& [name, value] : values) {
            m_before.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
            value.isEmpty() ? qunsetenv(name) : qputenv(name, QFile::encodeName(value));
        }
    }
    ~EnvironmentFor()
    {
        for (const Before& before : m_before)
            before.set ? qputenv(before.name, before.value) : qunsetenv(before.name);
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    struct Before
    {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Before> m_before;
};

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir config;
    std::unique_ptr<testsupport::FakeConnector> connector;
    QString demo;

    QWidget* start(const QLocale& locale = QLocale(QLocale::Portuguese, QLocale::Brazil), QString lock_folder = {})
    {
        if (lock_folder.isEmpty())
            lock_folder = dir.path();
        platform::os::SingleInstance instance(QStringLiteral("tst-coletor"), lock_folder);
        QWidget* screen = mod_Coletor::Iniciar(locale, instance, [] { return new QWidget; });
        return screen;
    }

private slots:
    void initTestCase()
    {
        // The user's configuration is read from a folder of this test only.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                           QStringLiteral("Coletor"));
        settings.setValue(QStringLiteral("conector/token"), QStringLiteral("T0KEN"));
        settings.sync();
        QVERIFY(QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        demo = dir.filePath(QStringLiteral("demo.db"));
        database::create_database(demo).reset();
    }

    void init()
    {
        mod_Coletor::Reiniciar_Estado();
        connector = std::make_unique<testsupport::FakeConnector>();
        connector->set_output(QStringLiteral("Demonstração|embedded:%1|DEMO||\r\nQuebrado|embedded:%2|X||\r\n")
                                  .arg(demo, dir.filePath(QStringLiteral("nao-existe.db")))
                                  .toUtf8());
    }

    void cleanup()
    {
        mod_Coletor::gobjConexao.reset();
        connector.reset();
    }

    void date_format_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("accepted");
        const QDate thirteenth(2026, 12, 13);
        QTest::newRow("pt_BR 13/12/2026") << QLocale(QLocale::Portuguese, QLocale::Brazil) << thirteenth << true;
        QTest::newRow("en_GB 13/12/2026") << QLocale(QLocale::English, QLocale::UnitedKingdom) << thirteenth << true;
        QTest::newRow("de_DE 13.12.26, point as separator")
            << QLocale(QLocale::German, QLocale::Germany) << thirteenth << true;
        QTest::newRow("es_ES 3/7/26") << QLocale(QLocale::Spanish, QLocale::Spain) << QDate(2026, 7, 3) << true;
        QTest::newRow("nl_NL 13-12-2026") << QLocale(QLocale::Dutch, QLocale::Netherlands) << thirteenth << true;
        QTest::newRow("en_US month first") << QLocale(QLocale::English, QLocale::UnitedStates) << thirteenth << false;
        QTest::newRow("sv_SE year first") << QLocale(QLocale::Swedish, QLocale::Sweden) << thirteenth << false;
        QTest::newRow("en_US on 12 December")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2026, 12, 12) << true;
    }

    void date_format()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, today);
        QFETCH(bool, accepted);
        QCOMPARE(mod_Coletor::Formato_Data_Valido(locale, today), accepted);
    }

    void month_first_system_ends_with_the_message()
    {
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // Only a day whose day and month coincide would pass; none of those is chosen here.
        if (QDate::currentDate().day() == QDate::currentDate().month())
            QSKIP("today reads the same either way");
        QVERIFY(!start(us));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().first().text.startsWith(QStringLiteral("As configurações de formato de data")));
        QVERIFY(!mod_Coletor::gobjConexao);
        QVERIFY(script.failures().isEmpty());
    }

    // Another copy holding the lock is told apart from a lock file that cannot be made: the
    // operator reads which, with the folder and the system's reason for the second, and the
    // copy ends (status 1) before the database choice, leaving nothing in the folder.
    void a_lock_not_taken_says_why_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: another copy runs
        QTest::newRow("held by another copy") << "another copy" << QString();
        QTest::newRow("file-size limit below the lock file") << "size limit"
                                                             << "File too large";
        QTest::newRow("full folder, terminal run as a child") << "full"
                                                              << "No space left on device";
        QTest::newRow("read-only folder") << "read-only"
                                          << "Permission denied";
        QTest::newRow("read-only folder with the lock of a copy that ended") << "read-only, copy ended"
                                                                             << "Permission denied";
        QTest::newRow("read-only folder with the lock of a copy that ended, machine id 000…0")
            << "read-only, copy ended, machine 0"
            << "Permission denied";
    }

    void a_lock_not_taken_says_why()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Root writes in a read-only folder.
        if (kind.startsWith(QLatin1String("read-only")))
            COMO_NINGUEM_SE_ROOT("a_lock_not_taken_says_why");
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        const QString expected = reason.isEmpty()
            ? QStringLiteral("Esse Programa já está sendo Executado. Não é possível abrir mais de uma instância no "
                             "mesmo computador.")
            : QStringLiteral("Não foi possível criar o arquivo de controle de execução em %1: %2").arg(folder, reason);

        if (kind == QLatin1String("full")) {
            const Child child = run_terminal_on_a_full_folder(folder);
            if (!child.mounted)
                QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + child.error_output));
            QVERIFY2(child.status == 1, qPrintable(QString::number(child.status) + u'\n' + child.error_output));
            QCOMPARE(child.shown, QStringList { expected });
            QVERIFY2(child.error_output.contains(expected), qPrintable(child.error_output));
            QCOMPARE(child.left, QStringList { QStringLiteral("cheio") });
            return;
        }

        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), folder);
        if (kind == QLatin1String("another copy"))
            QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        if (kind.startsWith(QLatin1String("read-only, copy ended")))
            QVERIFY(write_lock_of_a_copy_that_ended(
                first.lock_path(), kind.endsWith(QLatin1String("machine 0")) ? QByteArray(32, '0') : QByteArray()));
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const bool read_only = kind.startsWith(QLatin1String("read-only"));
        if (read_only)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto writable = qScopeGuard([&] {
            if (read_only)
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        {
            std::optional<testsupport::LimiteDeGravacao> limit;
            if (kind == QLatin1String("size limit")) {
                limit.emplace(16);
                QVERIFY(limit->valido());
            }
            QVERIFY(!start(QLocale(QLocale::Portuguese, QLocale::Brazil), folder));
        }
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().text, expected);
        QVERIFY(!mod_Coletor::gobjConexao);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (kind == QLatin1String("another copy"))
            QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
    }

    void nothing_but_a_file_at_a_run_control_path_data()
    {
        QTest::addColumn<QString>("at"); // "lock", or "guard" beside a dead copy's lock
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what"); // as the box names it
        const std::pair<const char*, const char*> kinds[] = { { "FIFO", "um FIFO" },
                                                              { "directory", "um diretório" },
                                                              { "socket", "um soquete" },
                                                              { "link", "um link simbólico" } };
        for (const char* at : { "lock", "guard" })
            for (const auto& [kind, what] : kinds)
                QTest::addRow("%s at the %s's path", kind, at) << at << kind << what;
    }

    // What the user or an administrator left at the lock's path, or at its guard's beside a dead
    // copy's lock, that is not a regular file never hangs a start, nor passes for a running copy:
    // the terminal (run as a child, ended if it hangs) is refused at once with the path and what
    // stands there, status 1, and leaves everything as it was.
    void nothing_but_a_file_at_a_run_control_path()
    {
        QFETCH(QString, at);
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString other = here.filePath(QStringLiteral("other"));
        QFile other_file(other);
        QVERIFY(other_file.open(QIODevice::WriteOnly) && other_file.write("12\n") == 3);
        other_file.close();
        const QString lock = platform::os::SingleInstance(QStringLiteral("Orvenar-Coletor"), folder).lock_path();
        QString path = lock;
        if (at == QLatin1String("guard")) {
            QVERIFY(write_lock_of_a_copy_that_ended(lock));
            path += QStringLiteral(".rmlock");
        }
        QVERIFY(make_a_non_file(kind, path, other));
        const auto before = seen_in(folder);
        const std::optional<Seen> other_before = seen(other);
        const QString expected
            = QStringLiteral("Não foi possível criar o arquivo de controle de execução em %1: %2 é %3, e não um "
                             "arquivo comum")
                  .arg(folder, path, what);

        QProcessEnvironment env = terminal_environment(folder);
        env.insert(QString::fromLatin1(kTerminal), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess terminal;
        terminal.setProcessEnvironment(env);
        terminal.start(QCoreApplication::applicationFilePath());
        if (!terminal.waitForFinished(30000)) {
            terminal.kill();
            terminal.waitForFinished();
            QFAIL("the start hung: ended after 30 s");
        }
        const QString said = QString::fromUtf8(terminal.readAllStandardError());
        QVERIFY2(terminal.exitStatus() == QProcess::NormalExit && terminal.exitCode() == 1, qPrintable(said));
        QCOMPARE(QString::fromUtf8(terminal.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                 QStringList { expected });
        QVERIFY2(said.contains(expected), qPrintable(said));
        QVERIFY(seen_in(folder) == before);
        QVERIFY(seen(other) == other_before);

        // At once: no grace is waited for what no copy made.
        platform::os::SingleInstance copy(QStringLiteral("Orvenar-Coletor"), folder);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(copy.acquire(), platform::os::SingleInstance::Lock::NotTaken);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("refused after %1 ms").arg(clock.elapsed())));
        QVERIFY(seen_in(folder) == before);
    }

    void the_run_control_folder_is_the_users_own_data()
    {
        QTest::addColumn<QString>("runtime"); // Qt's fallback <tmp>/runtime-<user>: "" none, "0755"
        QTest::addColumn<QString>("own"); // <tmp>/tst-coletor-<uid> before the start: "" none, "0755",
                                          // "another user's", "link"
        QTest::addColumn<QString>("reason"); // the refusal's; empty: taken in the program's own folder
        QTest::newRow("Qt's fallback another user's: the program's own folder, made 0700")
            << "0755" << QString() << QString();
        QTest::newRow("Qt's fallback another user's, the program's own folder not the user's alone")
            << "0755"
            << "0755"
            << "não é só deste usuário (modo 0755, e não 0700)";
        QTest::newRow("Qt's fallback another user's, the program's own folder made by another user")
            << "0755"
            << "another user's"
            << "pertence a outro usuário (UID 65534)";
        QTest::newRow("Qt's fallback another user's, the program's own folder a link to one of the user's")
            << "0755"
            << "link"
            << "não é um diretório, mas um link simbólico";
        QTest::newRow("control: Qt's fallback, made 0700") << QString() << QString() << QString();
    }

    // With no XDG_RUNTIME_DIR and Qt's fallback folder made by another user (Qt then gives no
    // runtime folder; its mode stands for the other user here, as root goes through modes), the
    // run-control files go in a folder of the program's own, made 0700, where the terminal's look
    // finds them too; never in the temporary folder itself. A folder of that name that is not the
    // user's alone refuses the start, naming it and why, and is left as it was.
    void the_run_control_folder_is_the_users_own()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, own);
        QFETCH(QString, reason);
        QTemporaryDir here;
        const QString tmp = here.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        const passwd* user = ::getpwuid(::geteuid());
        QVERIFY(user);
        const QString qts_fallback = tmp + QStringLiteral("/runtime-") + QFile::decodeName(user->pw_name);
        const QString programs = tmp + QStringLiteral("/tst-coletor-%1").arg(::geteuid());
        if (!runtime.isEmpty())
            QVERIFY(QDir().mkdir(qts_fallback) && ::chmod(QFile::encodeName(qts_fallback).constData(), 0755) == 0);
        if (own == QLatin1String("0755"))
            QVERIFY(QDir().mkdir(programs) && ::chmod(QFile::encodeName(programs).constData(), 0755) == 0);
        if (own == QLatin1String("another user's")) {
            QVERIFY(QDir().mkdir(programs) && ::chmod(QFile::encodeName(programs).constData(), 0700) == 0);
            if (::chown(QFile::encodeName(programs).constData(), 65534, 65534) != 0)
                QSKIP("only root makes a folder another user's");
        }
        if (own == QLatin1String("link")) {
            const QString elsewhere = here.filePath(QStringLiteral("elsewhere"));
            QVERIFY(QDir().mkdir(elsewhere) && ::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
            QVERIFY(QFile::link(elsewhere, programs));
        }
        const EnvironmentFor environment({ { "XDG_RUNTIME_DIR", QString() }, { "TMPDIR", tmp } });
        const auto tmp_before = seen_in(tmp);
        const auto programs_before = seen_in(programs);

        LooksWhenTold copy(QStringLiteral("tst-coletor"));
        if (!reason.isEmpty()) {
            QCOMPARE(copy.acquire(), platform::os::SingleInstance::Lock::NotTaken);
            QCOMPARE(copy.folder(), programs);
            ModalScript script;
            script.answer(press(QMessageBox::Ok));
            QVERIFY(
                !mod_Coletor::Iniciar(QLocale(QLocale::Portuguese, QLocale::Brazil), copy, [] { return new QWidget; }));
            QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.shown().first().text,
                     QStringLiteral("Não foi possível criar o arquivo de controle de execução em %1: %2")
                         .arg(programs, reason));
            QVERIFY(seen_in(tmp) == tmp_before);
            QVERIFY(seen_in(programs) == programs_before);
            return;
        }
        QCOMPARE(copy.acquire(), platform::os::SingleInstance::Lock::Taken);
        const QString folder = runtime.isEmpty() ? qts_fallback : programs;
        QCOMPARE(copy.folder(), folder);
        struct stat st
        {
        };
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        if (!runtime.isEmpty()) {
            QVERIFY(::lstat(QFile::encodeName(qts_fallback).constData(), &st) == 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0755));
        }
        // The look works the folder out by the same rule: the lock stays where it is.
        const std::optional<Seen> lock = seen(copy.lock_path());
        QVERIFY(lock);
        copy.look_now();
        QVERIFY(seen(copy.lock_path()) == lock);
        // Nothing in the temporary folder itself.
        QStringList folders { QFileInfo(qts_fallback).fileName() };
        if (folder != qts_fallback)
            folders << QFileInfo(folder).fileName();
        folders.sort();
        QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), folders);
    }

    void the_look_leaves_what_is_not_a_file_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::newRow("FIFO") << "FIFO"
                              << "um FIFO";
        QTest::newRow("directory") << "directory"
                                   << "um diretório";
    }

    // The running terminal whose lock was removed and replaced by something other than a file
    // says so once, neither waits on it (the event loop would stand still) nor removes it, and
    // takes the lock again once it is gone.
    void the_look_leaves_what_is_not_a_file()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QTemporaryDir here;
        LooksWhenTold first(QStringLiteral("tst-coletor"), here.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        const QString lock = first.lock_path();
        QVERIFY(QFile::remove(lock) && make_a_non_file(kind, lock, {}));
        const std::optional<Seen> put = seen(lock);
        const QRegularExpression told(
            QStringLiteral("^O arquivo de controle de execução não pôde ser feito de novo: %1 é %2, e não um arquivo "
                           "comum")
                .arg(QRegularExpression::escape(lock), what));
        QTest::ignoreMessage(QtWarningMsg, told);
        QTest::failOnWarning(told);
        {
            const FifoWaitEnder ender(lock, 5000);
            first.look_now();
            first.look_now();
            QVERIFY2(!ender.ended(), "the look waited on the FIFO");
        }
        QVERIFY(seen(lock) == put);
        QVERIFY(kind == QLatin1String("FIFO") ? QFile::remove(lock) : QDir().rmdir(lock));
        first.look_now();
        QFile now(lock);
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readLine().trimmed().toLongLong(), qint64(::getpid()));
    }

    // Where the folder takes files, the lock a copy left when it ended is no refusal: it is
    // taken over, and the folder then holds this copy's lock alone.
    void a_lock_left_by_a_copy_that_ended_is_taken_over()
    {
        QTemporaryDir here;
        platform::os::SingleInstance instance(QStringLiteral("tst-coletor"), here.path());
        QVERIFY(write_lock_of_a_copy_that_ended(instance.lock_path()));
        QCOMPARE(instance.acquire(), platform::os::SingleInstance::Lock::Taken);
        QFile lock(instance.lock_path());
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readLine().trimmed().toLongLong(), qint64(::getpid()));
    }

    // The copy that holds the lock listens a moment after it took it, held back here for 2 s: a
    // copy refused in that moment finds no socket (a fresh folder) and knocks again until it is
    // heard, soon after the holder listens.
    void a_copy_refused_before_the_holder_listens_is_heard()
    {
        QTemporaryDir here;
        ListensLate first(here.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        QObject context;
        QTimer::singleShot(2000, &context, [&first] { first.listen_now(); });
        platform::os::SingleInstance second(QStringLiteral("tst-coletor"), here.path());
        QCOMPARE(second.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        QVERIFY(!QFileInfo::exists(first.socket_path()));
        QElapsedTimer clock;
        clock.start();
        while (first.refused_copies().isEmpty() && clock.elapsed() < 4000)
            QTest::qWait(10);
        QVERIFY2(first.listened.isValid(), "the holder did not listen");
        QCOMPARE(first.refused_copies(), QList<qint64> { ::getpid() });
        QVERIFY2(first.listened.elapsed() < 1000,
                 qPrintable(QStringLiteral("heard %1 ms after the listen").arg(first.listened.elapsed())));
    }

    void a_refused_copy_waits_to_be_heard_data()
    {
        QTest::addColumn<QString>("holder"); // what the copy that holds the lock does meanwhile
        QTest::addColumn<int>("within"); // how long the refused copy waits at most, in ms
        QTest::addColumn<bool>("heard");
        QTest::addColumn<int>("from"); // the wait's least and greatest length, in ms
        QTest::addColumn<int>("to");
        QTest::newRow("listens after 500 ms") << "listens" << 5000 << true << 450 << 1500;
        QTest::newRow("listens only once the wait is over") << "late" << 300 << false << 300 << 1500;
        QTest::newRow("ends, its lock removed") << "gone" << 5000 << false << 0 << 1000;
        QTest::newRow("ends, its lock left to a process that has gone") << "dead" << 5000 << false << 0 << 1000;
    }

    // A refused copy waits, knocking, until the copy that holds the lock has heard it, or has ended
    // (no copy would hear it then), or the time given is over; unheard, it goes on knocking while
    // its box would stand, so a holder that listens late still hears it.
    void a_refused_copy_waits_to_be_heard()
    {
        QFETCH(QString, holder);
        QFETCH(int, within);
        QFETCH(bool, heard);
        QFETCH(int, from);
        QFETCH(int, to);
        QTemporaryDir here;
        ListensLate first(here.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        platform::os::SingleInstance second(QStringLiteral("tst-coletor"), here.path());
        QCOMPARE(second.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        QObject context;
        if (holder == QLatin1String("listens"))
            QTimer::singleShot(500, &context, [&first] { first.listen_now(); });
        if (holder == QLatin1String("gone"))
            QVERIFY(QFile::remove(first.lock_path()));
        // A copy that died leaves its file with its content, and no longer holds the file's own
        // lock, which the holder here, alive in this process, keeps: the file is made anew.
        if (holder == QLatin1String("dead"))
            QVERIFY(QFile::remove(first.lock_path()) && write_lock_of_a_copy_that_ended(first.lock_path()));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(second.wait_to_be_heard(within), heard);
        QVERIFY2(clock.elapsed() >= from && clock.elapsed() <= to,
                 qPrintable(QStringLiteral("the wait took %1 ms").arg(clock.elapsed())));
        if (holder == QLatin1String("late")) {
            first.listen_now();
            QTRY_COMPARE_WITH_TIMEOUT(first.refused_copies(), QList<qint64> { ::getpid() }, 1000);
        }
        if (heard)
            QTRY_COMPARE_WITH_TIMEOUT(first.refused_copies(), QList<qint64> { ::getpid() }, 1000);
    }

    // A box made before the terminal's window maps, and shown after it, raises itself when it maps
    // and takes the keyboard: X stacks a window where it was made, not where it is mapped.
    void a_box_raises_itself_when_it_maps()
    {
        for (const char* tool : { "Xvfb", "xwininfo", "xdotool" })
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                if (qEnvironmentVariable("CI") == QLatin1String("true"))
                    QFAIL(qPrintable(
                        QStringLiteral("%1 is missing: scripts/install-deps installs it").arg(QLatin1String(tool))));
                QSKIP("Xvfb, xwininfo or xdotool not installed (scripts/install-deps installs them)");
            }
        const testsupport::XvfbDisplay display;
        QVERIFY2(!display.name().isEmpty(), "Xvfb did not start");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QString::fromLatin1(kWindows), QStringLiteral("1"));
        QProcess windows;
        testsupport::die_with_parent(windows);
        windows.setProcessEnvironment(env);
        windows.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(windows.waitForStarted());
        const auto ended = qScopeGuard([&windows] {
            windows.write("\n");
            windows.closeWriteChannel();
            if (!windows.waitForFinished(5000))
                windows.kill();
        });
        QElapsedTimer clock;
        clock.start();
        while (!windows.canReadLine() && windows.state() == QProcess::Running && clock.elapsed() < 30000)
            windows.waitForReadyRead(100);
        const QStringList ids = QString::fromLatin1(windows.readLine()).split(u' ', Qt::SkipEmptyParts);
        QVERIFY2(ids.size() == 2,
                 qPrintable(QStringLiteral("the windows did not show: %1")
                                .arg(QString::fromLocal8Bit(windows.readAllStandardError()))));
        const QString b = ids.at(0).trimmed();
        const QString t = ids.at(1).trimmed();
        const QStringList order = testsupport::stacking(display.name());
        QVERIFY2(order.contains(b) && order.contains(t), qPrintable(order.join(u' ')));
        QVERIFY2(order.indexOf(b) < order.indexOf(t), "T shows over B");
        QProcess focus;
        focus.setProcessEnvironment(env);
        focus.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus") });
        QVERIFY(focus.waitForFinished(10000));
        QCOMPARE(QString::fromLatin1(focus.readAllStandardOutput()).trimmed(), b);
    }

    void a_dead_copys_lock_never_stops_a_start_data()
    {
        // The process the lock names: one that ended (its file locked or not), one alive as
        // another program (a `sleep`), one alive as this program (a copy of this test that
        // waits), or this very process (a copy started again that got the same id); or none, in an
        // empty file, where the other columns tell nothing.
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("host"); // "this" or another
        QTest::addColumn<QString>("machine"); // "this" machine's id, "0" (000…0) or "f" (fff…f)
        QTest::addColumn<QString>("boot"); // "this" boot's id or another
        QTest::addColumn<bool>("starts");
        // A cloned system image, or a runtime folder kept on disk: another machine id.
        QTest::newRow("ended, this host, machine 000…0") << "ended"
                                                         << "this"
                                                         << "0"
                                                         << "this" << true;
        QTest::newRow("alive as another program, this host, machine 000…0, another boot") << "sleep"
                                                                                          << "this"
                                                                                          << "0"
                                                                                          << "other" << true;
        QTest::newRow("alive as another program, this host, machine 000…0, this boot") << "sleep"
                                                                                       << "this"
                                                                                       << "0"
                                                                                       << "this" << true;
        QTest::newRow("this process, this host, this machine, this boot") << "this process"
                                                                          << "this"
                                                                          << "this"
                                                                          << "this" << true;
        QTest::newRow("alive as this program, this machine, another boot") << "this program"
                                                                           << "this"
                                                                           << "this"
                                                                           << "other" << true;
        QTest::newRow("another host, this machine, ended") << "ended"
                                                           << "other"
                                                           << "this"
                                                           << "this" << true;
        // A folder shared with another computer: its copy may run.
        QTest::newRow("another host, machine fff…f, ended") << "ended"
                                                            << "other"
                                                            << "f"
                                                            << "this" << false;
        // A copy of this program that runs, whatever the id it wrote.
        QTest::newRow("alive as this program, this host, machine 000…0, this boot") << "this program"
                                                                                    << "this"
                                                                                    << "0"
                                                                                    << "this" << false;
        // Its file's own lock held by a process it does not name (a copy on another computer
        // sharing the folder, or in another process namespace): it is not removed.
        QTest::newRow("ended, this host, machine 000…0, its file locked") << "ended, file locked"
                                                                          << "this"
                                                                          << "0"
                                                                          << "this" << false;
        // An empty file, as a copy killed between making it and writing into it leaves it: it names
        // no computer, and only its own lock tells whether its copy runs.
        QTest::newRow("none (an empty file)") << "none"
                                              << "-"
                                              << "-"
                                              << "-" << true;
        QTest::newRow("none (an empty file), its file locked") << "none, file locked"
                                                               << "-"
                                                               << "-"
                                                               << "-" << false;
    }

    // A lock whose copy cannot be running on this computer (its host name or its machine id are
    // this computer's, and its boot is another, or its process is gone, runs another program or
    // is the one starting) is no refusal: the terminal starts, and leaves nothing beside it once
    // it ends. A lock of another computer, or of a copy that runs, is refused and left as it was.
    void a_dead_copys_lock_never_stops_a_start()
    {
        QFETCH(QString, process);
        QFETCH(QString, host);
        QFETCH(QString, machine);
        QFETCH(QString, boot);
        QFETCH(bool, starts);
        QTemporaryDir here;
        const QString folder = here.path();
        QProcess alive;
        const auto ended = qScopeGuard([&alive] {
            alive.kill();
            alive.waitForFinished();
        });
        qint64 pid = ::getpid();
        if (process.startsWith(QLatin1String("ended"))) {
            pid = a_pid_that_ended();
        } else if (process == QLatin1String("sleep")) {
            alive.start(QStringLiteral("sleep"), { QStringLiteral("60") });
        } else if (process == QLatin1String("this program")) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kWaiting), QStringLiteral("1"));
            alive.setProcessEnvironment(env);
            alive.start(QCoreApplication::applicationFilePath(), {});
        }
        if (alive.state() != QProcess::NotRunning) {
            QVERIFY(alive.waitForStarted());
            pid = alive.processId();
        }
        const QByteArray ids = machine == QLatin1String("this")
            ? QSysInfo::machineUniqueId()
            : QByteArray(32, machine == QLatin1String("0") ? '0' : 'f');
        QVERIFY(!ids.isEmpty());
        const QByteArray booted = boot == QLatin1String("this") ? QSysInfo::bootUniqueId()
                                                                : QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QString lock = platform::os::SingleInstance(QStringLiteral("tst-coletor"), folder).lock_path();
        if (process.startsWith(QLatin1String("none")))
            QVERIFY(QFile(lock).open(QIODevice::WriteOnly));
        else
            QVERIFY(write_lock(
                lock, pid, host == QLatin1String("this") ? QSysInfo::machineHostName() : QStringLiteral("outro-posto"),
                ids, booted));
        QFile written(lock);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray before = written.readAll();
        if (process.endsWith(QLatin1String("file locked")))
            QVERIFY(::flock(int(written.handle()), LOCK_EX | LOCK_NB) == 0);
        else
            written.close();

        ModalScript script;
        if (starts) {
            script.answer(choose(0));
            std::unique_ptr<QWidget> screen(start(QLocale(QLocale::Portuguese, QLocale::Brazil), folder));
            QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
            QVERIFY2(screen, qPrintable(script.shown().isEmpty() ? QString() : script.shown().last().text));
            QVERIFY(mod_Coletor::gobjConexao);
            // The copy's lock went with it; nothing of the takeover stays.
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        } else {
            script.answer(press(QMessageBox::Ok));
            QVERIFY(!start(QLocale(QLocale::Portuguese, QLocale::Brazil), folder));
            QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
            QCOMPARE(script.shown().size(), 1);
            QVERIFY(script.shown().first().text.startsWith(QStringLiteral("Esse Programa já está sendo Executado.")));
            QVERIFY(!mod_Coletor::gobjConexao);
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList { QFileInfo(lock).fileName() });
            written.close();
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), before);
        }
    }

    void three_copies_on_a_dead_copys_lock_make_one_terminal_data()
    {
        // What the lock file holds: the lines of a copy that ended under machine id 000…0 ("dead
        // copy"), nothing ("empty"), or its first line cut ("12", no newline); or what a copy
        // killed as it wrote it left ("killed", by strace).
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("age"); // its modification time, in s from now
        QTest::addColumn<bool>("lock_held"); // its own lock held by a live process (this test)
        // The guard beside it: none, "empty", "killed" (what a copy killed as it wrote it left),
        // "dead copy" (the lines of a copy that ended) with an empty guard of its own beside it, as
        // QLockFile's takeover of a guard leaves it, or "written, held" (the lines of a copy that
        // ended, 1 h old, its own lock held by this test).
        QTest::addColumn<QString>("guard");
        QTest::addColumn<bool>("taken"); // one of the three takes it; else all three are refused
        QTest::newRow("a dead copy's lock") << "dead copy" << 0 << false << QString() << true;
        QTest::newRow("an empty lock") << "empty" << 0 << false << QString() << true;
        QTest::newRow("an empty lock, 1 h old") << "empty" << -3600 << false << QString() << true;
        QTest::newRow("an empty lock, 1 h ahead") << "empty" << 3600 << false << QString() << true;
        QTest::newRow("an empty lock left by a copy killed as it wrote it")
            << "killed" << 0 << false << QString() << true;
        QTest::newRow("an empty guard beside a dead copy's lock") << "dead copy" << 0 << false << "empty" << true;
        QTest::newRow("an empty guard left by a copy killed as it wrote it, beside a dead copy's lock")
            << "dead copy" << 0 << false << "killed" << true;
        QTest::newRow("a dead copy's guard, its own guard empty, beside a dead copy's lock")
            << "dead copy" << 0 << false << "dead copy" << true;
        QTest::newRow("control: a lock cut in its first line") << "cut" << 0 << false << QString() << true;
        QTest::newRow("control: an empty lock held by a live process") << "empty" << 0 << true << QString() << false;
        QTest::newRow("control: an empty lock held by a live process, 1 h old")
            << "empty" << -3600 << true << QString() << false;
        QTest::newRow("control: a written guard held by a live process, 1 h old, beside a dead copy's lock")
            << "dead copy" << 0 << false << "written, held" << false;
    }

    // Three copies started at the same instant on a lock that names no running copy: one takes it
    // over, the other two find it held by that one, each within the delay docs/kiosk.md states. A
    // file whose own lock a live process holds is a running copy's, whatever it holds and however
    // old it is: all three are refused and leave it as it was.
    void three_copies_on_a_dead_copys_lock_make_one_terminal()
    {
        QFETCH(QString, lock);
        QFETCH(int, age);
        QFETCH(bool, lock_held);
        QFETCH(QString, guard);
        QFETCH(bool, taken);
        // The longest a start spends on an ended copy's lock and its guard.
        constexpr qint64 kStatedDelayMs = 6000;
        if ((lock == QLatin1String("killed") || guard == QLatin1String("killed"))
            && QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            SKIP_OUTSIDE_CI(QStringLiteral("strace is missing: scripts/install-deps installs it"));
        QTemporaryDir here;
        const QDir d(here.path());
        const QString folder = d.filePath(QStringLiteral("run"));
        QVERIFY(d.mkpath(QStringLiteral("run")));
        const QString lock_path = platform::os::SingleInstance(QStringLiteral("tst-coletor"), folder).lock_path();
        const QString guard_path = lock_path + QStringLiteral(".rmlock");
        if (lock == QLatin1String("dead copy"))
            QVERIFY(write_lock_of_a_copy_that_ended(lock_path, QByteArray(32, '0')));
        if (lock == QLatin1String("empty"))
            QVERIFY(QFile(lock_path).open(QIODevice::WriteOnly));
        if (lock == QLatin1String("cut")) {
            QFile cut(lock_path);
            QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write("12") == 2);
        }
        if (lock == QLatin1String("killed")) {
            const QString why = kill_a_copy_as_it_writes(folder, d.filePath(QStringLiteral("alone")), lock_path);
            if (why.contains(QLatin1String("strace:")))
                SKIP_OUTSIDE_CI(QStringLiteral("strace cannot trace here: ") + why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        if (age != 0)
            QVERIFY(written_at(lock_path, age));
        if (guard == QLatin1String("empty"))
            QVERIFY(QFile(guard_path).open(QIODevice::WriteOnly));
        if (guard == QLatin1String("written, held"))
            QVERIFY(write_lock(guard_path, a_pid_that_ended(), QSysInfo::machineHostName())
                    && written_at(guard_path, -3600));
        const QString guards_guard = guard_path + QStringLiteral(".rmlock");
        if (guard == QLatin1String("dead copy"))
            QVERIFY(write_lock(guard_path, a_pid_that_ended(), QSysInfo::machineHostName())
                    && QFile(guards_guard).open(QIODevice::WriteOnly));
        if (guard == QLatin1String("killed")) {
            const QString why = kill_a_copy_as_it_writes(folder, d.filePath(QStringLiteral("alone")), guard_path);
            if (why.contains(QLatin1String("strace:")))
                SKIP_OUTSIDE_CI(QStringLiteral("strace cannot trace here: ") + why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        // A live process that holds a file's own lock, as QLockFile takes it.
        QFile held_lock(lock_path);
        if (lock_held)
            QVERIFY(held_lock.open(QIODevice::ReadOnly) && ::flock(int(held_lock.handle()), LOCK_EX | LOCK_NB) == 0);
        QFile held_guard(guard_path);
        if (guard == QLatin1String("written, held"))
            QVERIFY(held_guard.open(QIODevice::ReadOnly) && ::flock(int(held_guard.handle()), LOCK_EX | LOCK_NB) == 0);
        const auto bytes = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(file.readAll()) : std::nullopt;
        };
        const std::optional<QByteArray> lock_before = bytes(lock_path);
        const std::optional<QByteArray> guard_before = bytes(guard_path);

        const QString end = d.filePath(QStringLiteral("end"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kCopy),
                   QStringList { folder, d.filePath(QStringLiteral("meeting")), end }.join(u'|'));
        QProcess copies[3];
        const auto ended = qScopeGuard([&] {
            QFile(end).open(QIODevice::WriteOnly);
            for (QProcess& copy : copies)
                if (!copy.waitForFinished(10000))
                    copy.kill();
        });
        for (QProcess& copy : copies) {
            copy.setProcessEnvironment(env);
            copy.start(QCoreApplication::applicationFilePath(), {});
        }
        QStringList answers;
        qint64 holder = 0;
        for (QProcess& copy : copies) {
            QVERIFY(copy.waitForStarted());
            QElapsedTimer clock;
            clock.start();
            while (!copy.canReadLine() && copy.state() == QProcess::Running && clock.elapsed() < 30000)
                copy.waitForReadyRead(100);
            const QStringList answer = QString::fromUtf8(copy.readLine()).trimmed().split(u' ');
            QVERIFY2(answer.size() == 2,
                     qPrintable(answer.join(u' ') + QString::fromUtf8(copy.readAllStandardError())));
            answers << answer.at(0);
            // Each answers within the delay; a grain more for a copy the test machine is slow to run.
            QVERIFY2(answer.at(1).toLongLong() <= kStatedDelayMs + 1000,
                     qPrintable(QStringLiteral("answered after %1 ms").arg(answer.at(1))));
            if (answer.at(0) == QLatin1String("Taken"))
                holder = copy.processId();
        }
        answers.sort();
        if (!taken) {
            QCOMPARE(answers, QStringList(3, QStringLiteral("HeldByAnother")));
            QCOMPARE(bytes(lock_path), lock_before);
            QCOMPARE(bytes(guard_path), guard_before);
            return;
        }
        QCOMPARE(answers,
                 (QStringList { QStringLiteral("HeldByAnother"), QStringLiteral("HeldByAnother"),
                                QStringLiteral("Taken") }));
        QFile now(lock_path);
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readLine().trimmed().toLongLong(), holder);
        // Nothing of the takeover stays beside it; a guard of the guard that was there is left.
        QVERIFY(!QFileInfo::exists(guard_path));
        QCOMPARE(QFileInfo::exists(guards_guard), guard == QLatin1String("dead copy"));
    }

    void a_cleaned_runtime_folder_gives_no_second_terminal_data()
    {
        QTest::addColumn<QString>("change"); // what befalls the terminal's folder once it runs
        QTest::addColumn<bool>("on_its_timer"); // the look awaited, not made at once
        QTest::newRow("the folder removed and made again, at the look 10 s on") << "made again" << true;
        QTest::newRow("the runtime folder removed for good: Qt's fallback folder") << "gone" << false;
        QTest::newRow("the runtime folder back after a start in Qt's fallback folder") << "back" << false;
        QTest::newRow("another copy took the lock before the look") << "taken" << false;
        // What a copy that ended meanwhile in the folder made again left there: it is taken over.
        QTest::newRow("the folder made again with a dead copy's lock") << "dead copy's lock" << false;
        QTest::newRow("the folder made again with an empty lock a minute old") << "empty lock" << false;
        QTest::newRow("nothing (control)") << "nothing" << false;
    }

    // The terminal's runtime folder emptied or removed while it runs (the user's last session
    // ended; the system cleaned the temporary folder), or made again: within a look the lock and
    // socket are where a start looks for them, and the next start is refused and heard. Where
    // another copy took the lock first, that copy's files are left to it, even at the terminal's
    // end.
    void a_cleaned_runtime_folder_gives_no_second_terminal()
    {
        QFETCH(QString, change);
        QFETCH(bool, on_its_timer);
        QTemporaryDir here;
        const QDir d(here.path());
        // Qt's runtime folder at <here>/parent/run (XDG_RUNTIME_DIR) and its fallback under
        // <here>/tmp (TMPDIR) where the folder moves; a folder given elsewhere. Where Qt cannot make
        // the runtime folder, its parent is a file: a parent that may not be written would not stop
        // root.
        const bool moves = change == QLatin1String("gone") || change == QLatin1String("back");
        const QString given = moves ? QString() : d.filePath(QStringLiteral("run"));
        const QString parent = d.filePath(QStringLiteral("parent"));
        const auto parent_is_a_file = [&parent] {
            QFile file(parent);
            return QDir(parent).removeRecursively() && file.open(QIODevice::WriteOnly);
        };
        const auto parent_is_a_folder = [&parent] { return QFile::remove(parent) && QDir().mkpath(parent); };
        QVERIFY(d.mkpath(QStringLiteral("tmp")) && d.mkpath(QStringLiteral("run")) && QDir().mkpath(parent));
        const auto kept = [](const char* name) { return std::pair { qEnvironmentVariableIsSet(name), qgetenv(name) }; };
        const auto runtime_before = kept("XDG_RUNTIME_DIR");
        const auto tmp_before = kept("TMPDIR");
        const auto restored = qScopeGuard([&] {
            for (const auto& [name, before] :
                 { std::pair { "XDG_RUNTIME_DIR", runtime_before }, std::pair { "TMPDIR", tmp_before } })
                before.first ? qputenv(name, before.second) : qunsetenv(name);
        });
        if (moves) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(d.filePath(QStringLiteral("parent/run"))));
            qputenv("TMPDIR", QFile::encodeName(d.filePath(QStringLiteral("tmp"))));
        }
        if (change == QLatin1String("back"))
            QVERIFY(parent_is_a_file());

        auto first = std::make_unique<LooksWhenTold>(QStringLiteral("tst-coletor"), given);
        QCOMPARE(first->acquire(), platform::os::SingleInstance::Lock::Taken);
        const QString folder = first->folder();
        if (change == QLatin1String("back"))
            QVERIFY2(folder.startsWith(d.filePath(QStringLiteral("tmp/runtime-"))), qPrintable(folder));
        else
            QCOMPARE(folder, moves ? d.filePath(QStringLiteral("parent/run")) : given);
        const QString lock = first->lock_path();
        const QString socket = first->socket_path();
        const std::optional<Seen> lock_before = seen(lock);
        const std::optional<Seen> socket_before = seen(socket);
        QVERIFY(lock_before && socket_before);

        const bool left = change == QLatin1String("dead copy's lock") || change == QLatin1String("empty lock");
        if (change == QLatin1String("made again") || change == QLatin1String("taken") || left)
            QVERIFY(QDir(folder).removeRecursively() && d.mkpath(QStringLiteral("run")));
        if (change == QLatin1String("dead copy's lock"))
            QVERIFY(write_lock_of_a_copy_that_ended(lock));
        if (change == QLatin1String("empty lock")) {
            QFile empty(lock);
            QVERIFY(empty.open(QIODevice::WriteOnly));
            QVERIFY(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        if (change == QLatin1String("gone"))
            QVERIFY(parent_is_a_file());
        if (change == QLatin1String("back"))
            QVERIFY(parent_is_a_folder());
        // The copy that took the lock while the terminal's was gone, and its files as it made them.
        std::unique_ptr<platform::os::SingleInstance> other;
        std::optional<Seen> others_lock;
        std::optional<Seen> others_socket;
        if (change == QLatin1String("taken")) {
            other = std::make_unique<platform::os::SingleInstance>(QStringLiteral("tst-coletor"), given);
            QCOMPARE(other->acquire(), platform::os::SingleInstance::Lock::Taken);
            others_lock = seen(lock);
            others_socket = seen(socket);
            QVERIFY(others_lock && others_socket);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^O arquivo de controle de execução %1 é agora de "
                                                                   "outra cópia do programa \\(processo %2\\)")
                                                        .arg(QRegularExpression::escape(lock))
                                                        .arg(::getpid())));
        }

        if (on_its_timer)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock) && QFileInfo::exists(socket),
                                     platform::os::SingleInstance::kListenAgainMs + 1000);
        else
            first->look_now();
        if (left) {
            QFile now(lock);
            QVERIFY(now.open(QIODevice::ReadOnly));
            QCOMPARE(now.readLine().trimmed().toLongLong(), qint64(::getpid()));
            QVERIFY(QFileInfo::exists(socket));
        }
        if (change == QLatin1String("nothing")) {
            QVERIFY(seen(lock) == lock_before);
            QVERIFY(seen(socket) == socket_before);
        }
        // Moved back, it leaves nothing in the fallback folder.
        if (change == QLatin1String("back"))
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList());
        if (other) {
            first.reset();
            QVERIFY2(seen(lock) == others_lock, "the other copy's lock was touched");
            QVERIFY2(seen(socket) == others_socket, "the other copy's socket was touched");
        }

        const platform::os::SingleInstance& holder = other ? *other : *first;
        platform::os::SingleInstance next(QStringLiteral("tst-coletor"), given);
        if (change == QLatin1String("gone"))
            QVERIFY2(next.folder().startsWith(d.filePath(QStringLiteral("tmp/runtime-"))), qPrintable(next.folder()));
        if (change == QLatin1String("back"))
            QCOMPARE(next.folder(), d.filePath(QStringLiteral("parent/run")));
        QCOMPARE(holder.folder(), next.folder());
        QCOMPARE(next.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        QVERIFY(next.wait_to_be_heard());
        QTRY_COMPARE(holder.refused_copies(), QList<qint64> { ::getpid() });
    }

    void a_lost_lock_leaves_no_descriptor_open_data()
    {
        // The folder moved aside and made again (mv run run.old; mkdir -m 700 run), the lost lock
        // still named there; else the lock removed from it.
        QTest::addColumn<bool>("folder_moved");
        QTest::addColumn<int>("losses");
        QTest::newRow("the lock removed") << false << 20;
        QTest::newRow("its folder moved aside") << true << 50;
    }

    // The terminal's lock lost again and again while it runs (its folder cleaned, or moved aside),
    // each time found by the look and taken again: the lost lock's descriptor is closed, never what
    // the terminal holds now: the lock taken last is still its own, and the next copy is refused and
    // heard.
    void a_lost_lock_leaves_no_descriptor_open()
    {
        QFETCH(bool, folder_moved);
        QFETCH(int, losses);
        QTemporaryDir here;
        const QString folder = QDir(here.path()).filePath(QStringLiteral("run"));
        QVERIFY(::mkdir(QFile::encodeName(folder).constData(), 0700) == 0);
        LooksWhenTold terminal(QStringLiteral("tst-coletor"), folder);
        QCOMPARE(terminal.acquire(), platform::os::SingleInstance::Lock::Taken);
        const QString lock = terminal.lock_path();
        const int before = descriptors_open();
        for (int loss = 0; loss < losses; ++loss) {
            const std::optional<Seen> lost = seen(lock);
            if (folder_moved)
                QVERIFY(QDir().rename(folder, folder + QStringLiteral(".old%1").arg(loss))
                        && ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0);
            else
                QVERIFY(QFile::remove(lock));
            terminal.look_now();
            QVERIFY(seen(lock) && seen(lock) != lost);
        }
        QVERIFY2(descriptors_open() <= before + 1,
                 qPrintable(QStringLiteral("%1 descriptors before, %2 after").arg(before).arg(descriptors_open())));
        const std::optional<Seen> held = seen(lock);
        platform::os::SingleInstance next(QStringLiteral("tst-coletor"), folder);
        QCOMPARE(next.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        QVERIFY(next.wait_to_be_heard());
        QVERIFY(seen(lock) == held);
    }

    // Two copies killed as they moved their socket onto its path, each leaving the name it bound it
    // at, then a terminal's start: within 15 s only the lock and the socket are left of them. So
    // also for a socket of the shape copies made before (`.` and up to 7 characters) and a
    // guard's guard, `<lock>.rmlock.rmlock`, left free, and for free guards at any depth left once
    // the terminal runs. What is not such a leftover stays: a socket of that older shape someone
    // listens on, a file of that shape, another program's socket nobody listens on, and guards whose
    // own lock is held (beside another terminal, as there is one such name in a folder).
    void what_killed_copies_left_is_cleared()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            SKIP_OUTSIDE_CI(QStringLiteral("strace is missing: scripts/install-deps installs it"));
        QTemporaryDir here;
        const QDir d(here.path());
        QVERIFY(d.mkpath(QStringLiteral("run")) && d.mkpath(QStringLiteral("held")));
        const QDir run(d.filePath(QStringLiteral("run")));
        const QDir held(d.filePath(QStringLiteral("held")));
        const platform::os::SingleInstance named(QStringLiteral("tst-coletor"), run.path());
        const QString lock = QFileInfo(named.lock_path()).fileName();
        const QString socket = QFileInfo(named.socket_path()).fileName();
        for (const QString& meeting : { QStringLiteral("first"), QStringLiteral("second") }) {
            // Its one rename is the socket's (strace matches no path given to rename).
            const QString why
                = kill_a_copy_at(QStringLiteral("rename,renameat,renameat2"), run.path(), d.filePath(meeting), {});
            if (why.contains(QLatin1String("strace:")))
                SKIP_OUTSIDE_CI(QStringLiteral("strace cannot trace here: ") + why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        QVERIFY(!QFileInfo::exists(named.socket_path()));
        const QString guards_guard = lock + QStringLiteral(".rmlock.rmlock");
        QCOMPARE(bound_socket(run.filePath(QStringLiteral(".q3x9z")), false), 0);
        QVERIFY(QFile(run.filePath(guards_guard)).open(QIODevice::WriteOnly));
        QCOMPARE(bound_socket(held.filePath(QStringLiteral(".coletor-a1b2c3")), false), 0);
        const int listened = bound_socket(run.filePath(QStringLiteral(".k2j4h")), true);
        QVERIFY(listened > 0);
        const auto closed = qScopeGuard([listened] { ::close(listened); });
        QVERIFY(QFile(run.filePath(QStringLiteral(".abc"))).open(QIODevice::WriteOnly));
        QCOMPARE(bound_socket(run.filePath(QStringLiteral(".s.PGSQL.5432")), false), 0);
        QFile held_guard(held.filePath(guards_guard));
        QVERIFY(held_guard.open(QIODevice::WriteOnly) && ::flock(int(held_guard.handle()), LOCK_EX | LOCK_NB) == 0);
        const auto listing = [](const QDir& folder) {
            QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            names.sort();
            return names.join(u' ');
        };
        // Each killed copy left a name of its own, beside its lock and what the test made.
        QStringList of_the_copies = listing(run).split(u' ');
        for (const QString& made : { lock, guards_guard, QStringLiteral(".q3x9z"), QStringLiteral(".k2j4h"),
                                     QStringLiteral(".abc"), QStringLiteral(".s.PGSQL.5432") })
            of_the_copies.removeOne(made);
        QCOMPARE(of_the_copies.size(), 2);

        platform::os::SingleInstance terminal(QStringLiteral("tst-coletor"), run.path());
        QCOMPARE(terminal.acquire(), platform::os::SingleInstance::Lock::Taken);
        platform::os::SingleInstance beside(QStringLiteral("tst-coletor"), held.path());
        QCOMPARE(beside.acquire(), platform::os::SingleInstance::Lock::Taken);
        // Guards Qt nested over stale ones, written a minute ago, beside running terminals, where
        // nobody takes them over: free, they go at any depth; held, they stay.
        const QString guard = lock + QStringLiteral(".rmlock");
        for (const QString& free : { guard, guards_guard + QStringLiteral(".rmlock") })
            QVERIFY(QFile(run.filePath(free)).open(QIODevice::WriteOnly) && written_at(run.filePath(free), -60));
        QFile held_first_guard(held.filePath(guard));
        QVERIFY(held_first_guard.open(QIODevice::WriteOnly)
                && ::flock(int(held_first_guard.handle()), LOCK_EX | LOCK_NB) == 0);
        QStringList stays
            = { lock, socket, QStringLiteral(".k2j4h"), QStringLiteral(".abc"), QStringLiteral(".s.PGSQL.5432") };
        stays.sort();
        QTRY_COMPARE_WITH_TIMEOUT(listing(run), stays.join(u' '), 15000);
        QStringList stays_beside = { lock, socket, guard, guards_guard };
        stays_beside.sort();
        QTRY_COMPARE_WITH_TIMEOUT(listing(held), stays_beside.join(u' '), 5000);
    }

    // A leftover that appears while the copy holds the lock (a copy elsewhere that shares the folder,
    // killed there) is cleared once it is old enough with no look behind it: the copy hears of the
    // name from the system and awaits its age, and does nothing while no such name is there.
    void a_leftover_made_while_it_runs_is_cleared_without_a_look()
    {
        QTemporaryDir here;
        // It never listens, so it never makes the 10 s look.
        ListensLate terminal(here.path());
        QCOMPARE(terminal.acquire(), platform::os::SingleInstance::Lock::Taken);
        const QString left = QDir(here.path()).filePath(QStringLiteral(".coletor-z9y8x7"));
        QCOMPARE(bound_socket(left, false), 0);
        const QString guards_guard = terminal.lock_path() + QStringLiteral(".rmlock.rmlock");
        QVERIFY(QFile(guards_guard).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(left) && !QFileInfo::exists(guards_guard), 15000);
        QVERIFY(QFileInfo::exists(terminal.lock_path()));
    }

    void names_it_never_removes_cost_no_read_of_the_folder_data()
    {
        // What another program of the user does beside the terminal's lock: a hidden file named like
        // a socket of the old shape, `.abc`, rewritten every 4 s, "in place" (the same file) or "by a
        // rename" (saved aside and moved onto it, as most programs save); or sockets of the new shape
        // it listens on, made before the terminal starts ("listening", how many), with one such name
        // nobody listens on among them, which goes.
        QTest::addColumn<QString>("rewritten");
        QTest::addColumn<int>("listening");
        // How long a pass over the folder works before the event loop turns, in ms (0: the
        // terminal's own); short, so that the names take many turns.
        QTest::addColumn<int>("pass_ms");
        // The calls are counted from and to these times after the terminal took its lock, in s.
        QTest::addColumn<int>("from_s");
        QTest::addColumn<int>("to_s");
        QTest::newRow("a hidden file rewritten in place") << "in place" << 0 << 0 << 12 << 40;
        QTest::newRow("a hidden file replaced by a rename") << "by a rename" << 0 << 0 << 12 << 40;
        QTest::newRow("3,000 sockets someone listens on") << QString() << 3000 << 50 << 30 << 40;
    }

    // Names of a leftover's shape that the terminal never removes (of another kind than the shape
    // promises, or listened on) are judged, and then cost nothing: neither a read of the folder nor a
    // knock on a socket, however often they are written or replaced. The terminal holds its lock
    // under strace, and only the calls begun within the window count.
    void names_it_never_removes_cost_no_read_of_the_folder()
    {
        QFETCH(QString, rewritten);
        QFETCH(int, listening);
        QFETCH(int, pass_ms);
        QFETCH(int, from_s);
        QFETCH(int, to_s);
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            SKIP_OUTSIDE_CI(QStringLiteral("strace is missing: scripts/install-deps installs it"));
        QTemporaryDir here;
        const QDir d(here.path());
        QVERIFY(d.mkpath(QStringLiteral("run")));
        const QDir run(d.filePath(QStringLiteral("run")));

        // Each socket listened on is a descriptor of this test's, a few more beside them.
        rlimit limit {};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        const rlimit limit_before = limit;
        const auto limit_back = qScopeGuard([limit_before] { ::setrlimit(RLIMIT_NOFILE, &limit_before); });
        // Root may raise the hard limit too (CAP_SYS_RESOURCE), as far as the system allows.
        const auto needed = rlim_t(listening) + 256;
        limit.rlim_cur = std::max(limit.rlim_cur, needed);
        limit.rlim_max = std::max(limit.rlim_max, needed);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            SKIP_OUTSIDE_CI(QStringLiteral("%1 descriptors needed, %2 allowed: %3")
                                .arg(needed)
                                .arg(limit_before.rlim_max)
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        std::vector<int> listened;
        const auto closed = qScopeGuard([&listened] {
            for (const int fd : listened)
                ::close(fd);
        });
        for (int made = 0; made < listening; ++made) {
            const int fd
                = bound_socket(run.filePath(QStringLiteral(".coletor-%1").arg(made, 6, 36, QChar(u'0'))), true);
            QVERIFY(fd > 0);
            listened.push_back(fd);
        }
        const QString leftover = run.filePath(QStringLiteral(".coletor-zzzzzz"));
        if (listening > 0)
            QCOMPARE(bound_socket(leftover, false), 0);
        const QString hidden = run.filePath(QStringLiteral(".abc"));
        const auto write_hidden = [&] {
            // Saved aside under a name of a leftover's shape too.
            const QString to
                = rewritten == QLatin1String("by a rename") ? run.filePath(QStringLiteral(".abcnew")) : hidden;
            QFile file(to);
            if (!file.open(QIODevice::WriteOnly) || file.write("x=1\n") != 4)
                return false;
            file.close();
            return to == hidden
                || ::rename(QFile::encodeName(to).constData(), QFile::encodeName(hidden).constData()) == 0;
        };
        if (!rewritten.isEmpty())
            QVERIFY(write_hidden());

        const QString trace = d.filePath(QStringLiteral("clearing.strace"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHolding), QStringLiteral("%1|%2").arg(run.path()).arg(pass_ms));
        QProcess traced;
        testsupport::die_with_parent(traced);
        traced.setProcessEnvironment(env);
        qint64 holder = 0;
        const auto ended = qScopeGuard([&] {
            if (holder > 0)
                ::kill(pid_t(holder), SIGKILL);
            traced.kill();
            traced.waitForFinished(15000);
        });
        traced.start(strace,
                     { QStringLiteral("-f"), QStringLiteral("-ttt"), QStringLiteral("-qq"), QStringLiteral("-o"), trace,
                       QStringLiteral("-e"), QStringLiteral("trace=getdents64,connect"),
                       QCoreApplication::applicationFilePath() });
        QVERIFY(traced.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!traced.canReadLine() && traced.state() == QProcess::Running && clock.elapsed() < 30000)
            traced.waitForReadyRead(100);
        holder = QString::fromUtf8(traced.readLine()).trimmed().toLongLong();
        if (holder <= 0) {
            const QString said = QString::fromLocal8Bit(traced.readAllStandardError()).trimmed();
            if (said.contains(QLatin1String("strace:")))
                SKIP_OUTSIDE_CI(QStringLiteral("strace cannot trace here: ") + said);
            QFAIL(qPrintable(QStringLiteral("the terminal did not take its lock: ") + said));
        }
        const qint64 taken = QDateTime::currentMSecsSinceEpoch();
        const auto until = [taken](int s) {
            if (const qint64 left = taken + s * 1000 - QDateTime::currentMSecsSinceEpoch(); left > 0)
                QThread::msleep(static_cast<unsigned long>(left));
        };
        for (int s = 4; s < to_s; s += 4) {
            until(s);
            if (!rewritten.isEmpty())
                QVERIFY(write_hidden());
        }
        until(to_s);
        QCOMPARE(traced.state(), QProcess::Running);
        // strace writes out what it holds and ends once its child has ended.
        QCOMPARE(::kill(pid_t(holder), SIGKILL), 0);
        QVERIFY(traced.waitForFinished(15000));

        // "<pid> <seconds.micro> <call>(...": a call that blocks is written again when it returns
        // ("<... resumed>"), and counts where it began.
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, int> by_call;
        while (!file.atEnd()) {
            const QStringList fields = QString::fromUtf8(file.readLine()).split(u' ', Qt::SkipEmptyParts);
            if (fields.size() < 3 || fields.at(2).startsWith(u'<') || !fields.at(2).contains(u'('))
                continue;
            if (const auto at = qint64(fields.at(1).toDouble() * 1000);
                at >= taken + from_s * 1000 && at < taken + to_s * 1000)
                ++by_call[fields.at(2).section(u'(', 0, 0)];
        }
        QStringList counted;
        for (auto call = by_call.cbegin(); call != by_call.cend(); ++call)
            counted << QStringLiteral("%1 %2").arg(call.key()).arg(call.value());
        QVERIFY2(by_call.isEmpty(),
                 qPrintable(QStringLiteral("from %1 s to %2 s after it took its lock: %3")
                                .arg(from_s)
                                .arg(to_s)
                                .arg(counted.join(QStringLiteral(", ")))));
        if (listening > 0) {
            QVERIFY2(!QFileInfo::exists(leftover), "the socket nobody listens on is still there");
            QCOMPARE(run.entryList({ QStringLiteral(".coletor-*") }, QDir::System | QDir::Hidden).size(), listening);
        }
    }

    // Under a file-size limit below the lock file's size the program itself is not ended by the
    // signal: the write fails, and the operator reads why. Its box then waits for an answer that
    // does not come off screen; the test ends it.
    void the_terminal_outlives_a_file_size_limit()
    {
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment env = terminal_environment(folder);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess terminal;
        terminal.setProcessEnvironment(env);
        terminal.setReadChannel(QProcess::StandardError);
        terminal.start(
            QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("ulimit -f 0 && exec \"$0\""), QStringLiteral(COLETOR_PATH) });
        const QString expected
            = QStringLiteral("Não foi possível criar o arquivo de controle de execução em %1: File too large")
                  .arg(folder);
        QByteArray said;
        QElapsedTimer clock;
        clock.start();
        while (!QString::fromUtf8(said).contains(expected) && terminal.state() != QProcess::NotRunning
               && clock.elapsed() < 30000) {
            terminal.waitForReadyRead(500);
            said += terminal.readAllStandardError();
        }
        const bool waits = terminal.state() == QProcess::Running;
        terminal.kill();
        terminal.waitForFinished();
        said += terminal.readAllStandardError();
        const QString ending = waits                       ? QStringLiteral("waiting")
            : terminal.exitStatus() == QProcess::CrashExit ? QStringLiteral("ended by a signal")
                                                           : QStringLiteral("status %1").arg(terminal.exitCode());
        QVERIFY2(QString::fromUtf8(said).contains(expected), qPrintable(ending + u'\n' + QString::fromUtf8(said)));
        QVERIFY2(waits, qPrintable(ending));
    }

    // A refused copy's end reaches the running one, each time, with the copies still connected:
    // none once it has gone.
    void a_refused_copy_is_heard_when_it_ends()
    {
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        QList<QList<qint64>> heard;
        QList<qint64> ended;
        first.when_a_refused_copy_ends([&](qint64 copy, const QList<qint64>& still_connected) {
            ended << copy;
            heard << still_connected;
        });
        for (int i = 1; i <= 2; ++i) {
            {
                platform::os::SingleInstance second(QStringLiteral("tst-coletor"), dir.path());
                QCOMPARE(second.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
                QTRY_COMPARE(first.refused_copies(), QList<qint64> { ::getpid() });
            }
            QTRY_COMPARE(heard.size(), i);
            QCOMPARE(heard.last(), QList<qint64>());
            QCOMPARE(ended.last(), qint64(::getpid()));
            QCOMPARE(first.refused_copies(), QList<qint64>());
        }
    }

    // Copies that knock while the running one turns no event loop (the connector's answer or a
    // database lock awaited) are heard the moment it asks, each one's hook told, in their order.
    void copies_that_knocked_while_it_was_busy_are_heard_when_it_asks()
    {
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        QList<QList<qint64>> connected;
        first.when_a_refused_copy_connects([&connected](const QList<qint64>& now) { connected << now; });
        platform::os::SingleInstance second(QStringLiteral("tst-coletor"), dir.path());
        platform::os::SingleInstance third(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(second.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        QCOMPARE(third.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        QCOMPARE(first.refused_copies(), QList<qint64>());
        const qint64 self = ::getpid();
        QCOMPARE(first.refused_copies_now(), (QList<qint64> { self, self }));
        QCOMPARE(connected, (QList<QList<qint64>> { { self }, { self, self } }));
        QCOMPARE(first.refused_copies_now(), (QList<qint64> { self, self }));
        QCOMPARE(connected.size(), 2);
    }

    // A knock heard early, from an event the loop handles in the same turn as the server's own
    // news of it, is not awaited a second time: the program goes on at once. (Were it awaited,
    // the server would block until another copy knocked: a third one does after 3 s.)
    void a_knock_heard_early_is_not_awaited_again()
    {
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        QList<qint64> heard;
        QObject context;
        QMetaObject::invokeMethod(
            &context, [&] { heard = first.refused_copies_now(); }, Qt::QueuedConnection);
        platform::os::SingleInstance second(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(second.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        QThread* third = QThread::create([path = first.socket_path()] {
            QThread::sleep(3);
            platform::os::SingleInstance late(QStringLiteral("tst-coletor"), QFileInfo(path).path());
            late.acquire();
        });
        const auto joined = qScopeGuard([third] {
            third->wait();
            delete third;
        });
        third->start();
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::processEvents();
        QCOMPARE(heard, QList<qint64> { ::getpid() });
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("the turn took %1 ms").arg(clock.elapsed())));
    }

    void the_hook_names_the_copies_still_connected_data()
    {
        QTest::addColumn<QList<int>>("ending"); // the copies in the order they end, 0 the oldest
        QTest::newRow("the latest first") << QList<int> { 2, 1, 0 };
        QTest::newRow("the oldest first") << QList<int> { 0, 1, 2 };
        QTest::newRow("the middle one first") << QList<int> { 1, 2, 0 };
    }

    // Three copies, each a process of its own, connect in turn and hold their connection until
    // told to end: each end names the copies still connected by their process ids, the latest last.
    void the_hook_names_the_copies_still_connected()
    {
        QFETCH(QList<int>, ending);
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        QList<QList<qint64>> heard;
        QList<qint64> ended_copies;
        first.when_a_refused_copy_ends([&](qint64 copy, const QList<qint64>& still_connected) {
            ended_copies << copy;
            heard << still_connected;
        });

        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(first.socket_path());
        QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        struct Copy
        {
            pid_t pid = -1;
            int release = -1; // closed by the test: the copy then ends
        };
        QList<Copy> copies;
        const auto end = [](Copy& copy) {
            if (copy.release >= 0)
                ::close(copy.release);
            copy.release = -1;
            if (copy.pid > 0)
                ::waitpid(copy.pid, nullptr, 0);
            copy.pid = -1;
        };
        const auto ended = qScopeGuard([&] {
            for (Copy& copy : copies)
                end(copy);
        });
        QList<qint64> connected;
        for (int i = 0; i < 3; ++i) {
            int pipe[2];
            QVERIFY(::pipe2(pipe, O_CLOEXEC) == 0);
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                // Only what is safe in the child of a program with threads: no Qt, no allocation.
                // The earlier copies' release ends are closed here too, or they would never end.
                ::close(pipe[1]);
                for (const Copy& earlier : std::as_const(copies))
                    ::close(earlier.release);
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                    ::_exit(1);
                char byte;
                while (::read(pipe[0], &byte, 1) < 0 && errno == EINTR) { }
                ::_exit(0);
            }
            ::close(pipe[0]);
            copies << Copy { pid, pipe[1] };
            connected << pid;
            QTRY_COMPARE(first.refused_copies(), connected);
        }
        const QList<qint64> pids = connected;
        QList<QList<qint64>> expected;
        QList<qint64> expected_ended;
        for (const int i : std::as_const(ending)) {
            end(copies[i]);
            connected.removeOne(pids.at(i));
            expected << connected;
            expected_ended << pids.at(i);
            QTRY_COMPARE(heard, expected);
            QCOMPARE(ended_copies, expected_ended);
            QCOMPARE(first.refused_copies(), connected);
        }
    }

    // With no descriptor left for the connection it accepts, Qt's server closes itself: nobody
    // answers on its socket. Once the descriptors are free again the running copy listens again,
    // and the next refused copy's end still reaches it.
    void the_running_copy_listens_again_after_its_server_closed()
    {
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        int ended = 0;
        first.when_a_refused_copy_ends([&ended](qint64, const QList<qint64>&) { ++ended; });
        QVERIFY(QFile::exists(first.socket_path()));

        // A client of the socket, as another program of the same user holds it: its descriptor,
        // or -1 with errno.
        const QByteArray path = QFile::encodeName(first.socket_path());
        const auto connect_client = [&path] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return -1;
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                const int error = errno;
                ::close(fd);
                errno = error;
                return -1;
            }
            return fd;
        };

        rlimit before {};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
        const auto open_now = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
        rlimit low = before;
        low.rlim_cur = rlim_t(open_now + 40);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
        QList<int> clients;
        const auto restore = qScopeGuard([&] {
            for (int fd : std::as_const(clients))
                ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &before);
        });
        // Kept aside, so that once a client finds no descriptor the next one leaves the server's
        // accept none.
        int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY(spare >= 0);
        bool closed = false;
        for (int i = 0; i < 200 && !closed; ++i) {
            if (const int fd = connect_client(); fd >= 0) {
                clients << fd;
                QTest::qWait(20); // the server accepts it, or fails to
            } else if (errno == ECONNREFUSED || errno == ENOENT) {
                closed = true;
            } else if (spare >= 0) {
                ::close(spare);
                spare = -1;
            }
        }
        if (spare >= 0)
            ::close(spare);
        QVERIFY2(closed, "the server never closed itself");

        // The clients go, and with them the want of descriptors.
        for (int fd : std::as_const(clients))
            ::close(fd);
        clients.clear();
        int next = -1;
        QTRY_VERIFY_WITH_TIMEOUT((next = connect_client()) >= 0, 2000);
        ::close(next);
        QTest::qWait(100);
        ended = 0;
        {
            platform::os::SingleInstance second(QStringLiteral("tst-coletor"), dir.path());
            QCOMPARE(second.acquire(), platform::os::SingleInstance::Lock::HeldByAnother);
        }
        QTRY_COMPARE(ended, 1);
    }

    // Whatever the machine's language (the tests run under LC_ALL=C.UTF-8), once the start-up has
    // run, even to a refusal, the standard buttons of a question read in Brazilian Portuguese.
    void standard_buttons_in_portuguese_after_start_up()
    {
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QCOMPARE(first.acquire(), platform::os::SingleInstance::Lock::Taken);
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        QStringList botoes;
        script.answer([&botoes](QDialog& dialog) {
            auto& caixa = static_cast<QMessageBox&>(dialog);
            for (const auto botao : { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel })
                botoes << (caixa.button(botao) ? caixa.button(botao)->text() : QStringLiteral("<sem botão>"));
            press(QMessageBox::No)(dialog);
        });
        QVERIFY(!start());
        message_box(QMessageBox::Question, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Confirma a gravação dos dados?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(botoes, (QStringList { QStringLiteral("&Sim"), QStringLiteral("&Não"), QStringLiteral("Cancelar") }));
    }

    void leaving_the_choice_ends_without_a_connection()
    {
        ModalScript script;
        script.answer(click(QStringLiteral("&Sair")));
        QVERIFY(!start());
        QVERIFY(!mod_Coletor::gobjConexao);
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.failures().isEmpty());
    }

    void a_connection_that_cannot_open_shows_why_and_ends()
    {
        ModalScript script;
        script.answer(choose(1));
        script.answer(press(QMessageBox::Ok));
        QVERIFY(!start());
        QCOMPARE(script.shown().size(), 2);
        QVERIFY(script.shown().last().text.contains(QStringLiteral("nao-existe.db")));
        QVERIFY(!mod_Coletor::gobjConexao);
    }

    void chosen_database_opens_and_the_main_screen_shows()
    {
        ModalScript script;
        script.answer(choose(0));
        std::unique_ptr<QWidget> screen(start());
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        QVERIFY(mod_Coletor::gobjConexao);
        QCOMPARE(mod_Coletor::gobjConexao->command_timeout(), 120);
        QCOMPARE(mod_Coletor::gobjConexao->connection_timeout(), 60);
        QCOMPARE(mod_Coletor::gsDatabase_Name, QStringLiteral("DEMO"));
        QVERIFY(!mod_Coletor::gsComp_Name.isEmpty());
        QCOMPARE(mod_Coletor::gsEnte, QStringLiteral("01"));
        QCOMPARE(mod_Coletor::Ler_Setting(QStringLiteral("nao_existe")), QString());
        QVERIFY(script.failures().isEmpty());
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kWaiting)) {
        ::sleep(60);
        return 0;
    }
    if (qEnvironmentVariableIsSet(kCopy))
        return run_as_a_copy(argc, argv);
    if (qEnvironmentVariableIsSet(kHolding))
        return hold_the_lock(argc, argv);
    if (qEnvironmentVariableIsSet(kTerminal))
        return run_as_terminal(argc, argv);
    if (qEnvironmentVariableIsSet(kWindows))
        return show_b_after_t(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartUp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_start_up.moc"
