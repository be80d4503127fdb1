#include "platform/os/printer_port.h"

#include <QFile>
#include <QSettings>
#include <algorithm>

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

std::function<std::unique_ptr<PrinterPort>(const QString&)>& test_opener()
{
    static std::function<std::unique_ptr<PrinterPort>(const QString&)> opener;
    return opener;
}

class DevicePort : public PrinterPort
{
public:
    explicit DevicePort(const QString& target)
        : m_file(target)
    {
    }
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered); }
    QString error() const { return m_file.errorString(); }
    bool write(const QByteArray& bytes) override { return m_file.write(bytes) == bytes.size(); }
    void close() override { m_file.close(); }

private:
    QFile m_file;
};

} // namespace

PrinterPort::~PrinterPort() = default;

PrinterConfiguration printer_configuration()
{
    PrinterConfiguration configuration;
    configuration.ports.insert(QStringLiteral("LPT1"), QStringLiteral("/dev/lp0"));
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                       QStringLiteral("Coletor"));
    settings.beginGroup(QStringLiteral("impressora"));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        const QString value = settings.value(key).toString().trimmed();
        if (key.compare(QStringLiteral("pagina_codigo"), Qt::CaseInsensitive) == 0)
            configuration.code_page = value;
        else if (!value.isEmpty())
            configuration.ports.insert(key.trimmed().toUpper(), value);
    }
    if (configuration.code_page.isEmpty())
        configuration.code_page = QStringLiteral("CP850");
    return configuration;
}

QString printer_port_target(const QString& port, const PrinterConfiguration& configuration)
{
    return configuration.ports.value(port.trimmed().toUpper(), port);
}

std::unique_ptr<PrinterPort> open_printer_port(const QString& target, QString* error)
{
    if (test_opener())
        return test_opener()(target);
    auto port = std::make_unique<DevicePort>(target);
    if (!port->open()) {
        if (error)
            *error = port->error();
        return nullptr;
    }
    return port;
}

QByteArray encode_single_byte(const QString& text, const QString& code_page)
{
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

void set_printer_port_opener_for_tests(std::function<std::unique_ptr<PrinterPort>(const QString& target)> opener)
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
    const qint64 room = std::max<qint64>(0, m_fail_after - m_sink->size());
    *m_sink += bytes.left(room);
    return room >= bytes.size();
}

} // namespace platform::os
