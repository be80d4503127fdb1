/*
 * Resolves a printer port name to a device or file, opens it without blocking and writes print
 * data to it; encode_single_byte turns text into code-page bytes beforehand. printer_configuration
 * reads port mappings and the code page from the user's INI settings. printer_port_target picks a
 * configured mapping or an existing character device, and open_printer_port opens that within the
 * open limit and wraps the descriptor in a DescriptorPort. The limits and the test opener are
 * function-local statics shared by every call. RecordingPrinterPort collects writes in a buffer
 * for tests.
 */
#include "platform/os/printer_port.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <qplatformdefs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

namespace {

// The characters of CP850 from 0x80 on; below, it is ASCII.
constexpr char16_t kCp850High[128]
    = { 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
        0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
        0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
        0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
        0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
        0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0 };

// Empty unless set_printer_port_opener_for_tests installs one; while set, the port-name overload
// of open_printer_port returns its result and opens nothing.
std::function<std::unique_ptr<PrinterPort>(const QString&)>& test_opener()
{
    static std::function<std::unique_ptr<PrinterPort>(const QString&)> opener;
    return opener;
}

// One value for the process, read at each wait, so set_printer_port_limits also governs ports that
// are already open.
PrinterPortLimits& limits()
{
    static PrinterPortLimits value;
    return value;
}

const QString kFilePrefix = QStringLiteral("arquivo:");

QString errno_text(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A time limit as the operator reads it: "5", "0,3".
QString seconds(int milliseconds)
{
    // Divides before formatting so that the Brazilian decimal comma shows: 300 ms gives "0,3" and
    // 5000 gives "5".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(milliseconds / 1000.0);
}

// The folder a new file would appear in lies under /dev, where nothing is ever created.
bool inside_dev(const QString& path)
{
    // Canonicalising catches a link that points into /dev; a parent folder that does not exist
    // gives an empty string, so it does not count as inside /dev.
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return folder == QStringLiteral("/dev") || folder.startsWith(QStringLiteral("/dev/"));
}

// A pipe whose reader has gone raises SIGPIPE, which would end the program: the signal is held
// back around the write and taken away if it came, so the write only fails (EPIPE).
ssize_t write_without_sigpipe(int fd, const char* data, size_t size)
{
    sigset_t pipe_only;
    sigset_t old;
    sigset_t pending;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    // A SIGPIPE already pending belongs to someone else and is left in place; only one raised by
    // this write is taken away.
    sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
    const ssize_t written = ::write(fd, data, size);
    const int code = errno;
    if (written < 0 && code == EPIPE && !already_pending) {
        const timespec now { 0, 0 };
        // A zero timeout takes the pending signal without waiting; the old mask comes back only
        // afterwards, so the signal is never delivered.
        sigtimedwait(&pipe_only, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = code;
    return written;
}

// Written without blocking: a device that stops taking bytes is waited for up to the limit
// between two bytes taken, then given up.
class DescriptorPort : public PrinterPort
{
public:
    DescriptorPort(int fd, QString path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    ~DescriptorPort() override { close(); }

    bool write(const QByteArray& bytes) override
    {
        const char* data = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            if (m_fd < 0) {
                m_error = QStringLiteral("a porta %1 já foi fechada").arg(m_path);
                return false;
            }
            // A partial write advances and sends the rest at once; only EAGAIN leads to a poll, so
            // the stall limit counts from the last byte the device took.
            const ssize_t written = write_without_sigpipe(m_fd, data, size_t(left));
            if (written > 0) {
                data += written;
                left -= written;
                continue;
            }
            if (written < 0 && errno == EINTR)
                continue;
            // A write that returns zero sets no errno, so it is reported as EIO; any error other
            // than a full device ends the write with m_error set.
            if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_error
                    = QStringLiteral("falha ao gravar em %1: %2").arg(m_path, errno_text(written == 0 ? EIO : errno));
                return false;
            }
            pollfd ready { m_fd, POLLOUT, 0 };
            // A timeout (0) or any poll error other than EINTR ends the write; bytes already sent
            // stay sent.
            const int waited = ::poll(&ready, 1, limits().stalled_write_ms);
            if (waited < 0 && errno == EINTR)
                continue;
            if (waited <= 0) {
                m_error = QStringLiteral("%1 deixou de aceitar dados por %2 s")
                              .arg(m_path)
                              .arg(seconds(limits().stalled_write_ms));
                return false;
            }
        }
        return true;
    }

    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    QString error() const override { return m_error; }

private:
    int m_fd;
    QString m_path;
    QString m_error;
};

} // namespace

PrinterPort::~PrinterPort() = default;

PrinterConfiguration printer_configuration()
{
    PrinterConfiguration configuration;
    configuration.ports.insert(QStringLiteral("LPT1"), { PortTarget::Kind::Device, QStringLiteral("/dev/lp0") });
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                       QStringLiteral("Coletor"));
    settings.beginGroup(QStringLiteral("impressora"));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        const QString value = settings.value(key).toString().trimmed();
        // The code-page key is matched in any case and is never taken as a port, even when empty;
        // every other key with a value becomes a port named in upper case.
        if (key.compare(QStringLiteral("pagina_codigo"), Qt::CaseInsensitive) == 0) {
            configuration.code_page = value;
        } else if (!value.isEmpty()) {
            const bool file = value.startsWith(kFilePrefix, Qt::CaseInsensitive);
            configuration.ports.insert(key.trimmed().toUpper(),
                                       { file ? PortTarget::Kind::File : PortTarget::Kind::Device,
                                         file ? value.mid(kFilePrefix.size()).trimmed() : value });
        }
    }
    // encode_single_byte treats every name other than ISO-8859-1 or Latin1 as CP850, so this
    // default matches what it does with unknown names.
    if (configuration.code_page.isEmpty())
        configuration.code_page = QStringLiteral("CP850");
    return configuration;
}

std::optional<PortTarget> printer_port_target(const QString& port, const PrinterConfiguration& configuration,
                                              QString* error)
{
    const auto refuse = [&](const QString& reason) -> std::optional<PortTarget> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // A NUL would cut the name short at the system call, so it is refused before any lookup or
    // stat.
    if (port.contains(QChar(0)))
        return refuse(QStringLiteral("O nome da porta da impressora contém um caractere nulo."));
    if (port.trimmed().isEmpty())
        return refuse(QStringLiteral("Nenhuma porta de impressora foi informada."));
    // Configured names come first: " lpt1 " finds LPT1 after trimming and upper-casing, while stat
    // below sees the untrimmed text.
    const auto configured = configuration.ports.constFind(port.trimmed().toUpper());
    if (configured != configuration.ports.constEnd())
        return *configured;
    QT_STATBUF info;
    if (QT_STAT(QFile::encodeName(port).constData(), &info) == 0 && S_ISCHR(info.st_mode))
        return PortTarget { PortTarget::Kind::Device, port };
    return refuse(QStringLiteral("A porta de impressora \"%1\" não está configurada (seção [impressora] de "
                                 "Coletor.ini) e não é um dispositivo deste computador.")
                      .arg(port));
}

std::unique_ptr<PrinterPort> open_printer_port(const PortTarget& target, QString* error)
{
    const auto refuse = [&](const QString& reason) -> std::unique_ptr<PrinterPort> {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (target.path.isEmpty() || target.path.contains(QChar(0)))
        return refuse(QStringLiteral("O caminho configurado para a porta da impressora é inválido."));
    const bool file = target.kind == PortTarget::Kind::File;
    // A missing file under /dev would be created by O_CREAT, so it is refused; an existing file
    // there opens like any other.
    if (file && !QFileInfo::exists(target.path) && inside_dev(target.path))
        return refuse(QStringLiteral("O arquivo %1 não existe, e nada é criado em /dev.").arg(target.path));

    // Never blocking: a pipe without a reader, or a device that is busy, is asked again until
    // the time limit.
    const QByteArray name = QFile::encodeName(target.path);
    // O_TRUNC empties a file target on every open; a device is opened without it, and O_NONBLOCK
    // makes a FIFO with no reader fail with ENXIO at once.
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (file ? O_CREAT | O_TRUNC : 0);
    QElapsedTimer clock;
    clock.start();
    int fd = -1;
    for (;;) {
        fd = ::open(name.constData(), flags, 0666);
        if (fd >= 0)
            break;
        const int code = errno;
        if (code == EINTR)
            continue;
        // These errors mean the target is there but not ready, so the open is retried every 50 ms
        // until open_ms has passed; any other error is final.
        const bool not_ready = code == ENXIO || code == EAGAIN || code == EBUSY;
        if (!not_ready)
            return refuse(QStringLiteral("Não foi possível abrir a porta da impressora %1: %2")
                              .arg(target.path, errno_text(code)));
        if (clock.elapsed() >= limits().open_ms)
            return refuse(QStringLiteral("A porta da impressora %1 não respondeu em %2 s.")
                              .arg(target.path)
                              .arg(seconds(limits().open_ms)));
        QThread::msleep(50);
    }
    QT_STATBUF info;
    // A device target must turn out to be a character device or a FIFO once opened; a file target
    // skips this check.
    if (!file && (QT_FSTAT(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))) {
        // Opened without emptying it: it is left as it was.
        ::close(fd);
        return refuse(QStringLiteral("%1 não é um dispositivo de impressora; para gravar a impressão num arquivo, "
                                     "configure a porta como \"arquivo:%1\".")
                          .arg(target.path));
    }
    return std::make_unique<DescriptorPort>(fd, target.path);
}

std::unique_ptr<PrinterPort> open_printer_port(const QString& port, const PrinterConfiguration& configuration,
                                               QString* error)
{
    if (test_opener())
        return test_opener()(port);
    const std::optional<PortTarget> target = printer_port_target(port, configuration, error);
    if (!target)
        return nullptr;
    return open_printer_port(*target, error);
}

PrinterPortLimits printer_port_limits()
{
    return limits();
}

void set_printer_port_limits(const PrinterPortLimits& value)
{
    limits() = value;
}

QByteArray encode_single_byte(const QString& text, const QString& code_page)
{
    // Only ISO-8859-1 and Latin1, in any case, select Latin-1; every other name is encoded with
    // the CP850 table.
    const bool latin1 = code_page.compare(QStringLiteral("ISO-8859-1"), Qt::CaseInsensitive) == 0
        || code_page.compare(QStringLiteral("Latin1"), Qt::CaseInsensitive) == 0;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            bytes += char(u);
            continue;
        }
        if (latin1) {
            bytes += u <= 0xFF ? char(u) : '?';
            continue;
        }
        char out = '?';
        // Linear search of the 128 entries: index i gives byte 0x80 + i, and a character with no
        // entry becomes '?', as does each half of a surrogate pair.
        for (int i = 0; i < 128; ++i) {
            if (kCp850High[i] == u) {
                out = char(0x80 + i);
                break;
            }
        }
        bytes += out;
    }
    return bytes;
}

void set_printer_port_opener_for_tests(std::function<std::unique_ptr<PrinterPort>(const QString& port)> opener)
{
    test_opener() = std::move(opener);
}

RecordingPrinterPort::RecordingPrinterPort(std::shared_ptr<QByteArray> sink, qint64 fail_after)
    : m_sink(std::move(sink))
    , m_fail_after(fail_after)
{
}

bool RecordingPrinterPort::write(const QByteArray& bytes)
{
    if (m_fail_after < 0) {
        *m_sink += bytes;
        return true;
    }
    // With fail_after 10 and 8 bytes already in the sink, a 5-byte write stores 2 and returns
    // false; once the sink is full, room stays 0 and later writes store nothing.
    const qint64 room = std::max<qint64>(0, m_fail_after - m_sink->size());
    *m_sink += bytes.left(room);
    return room >= bytes.size();
}

} // namespace platform::os
