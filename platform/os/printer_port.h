#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform::os {

// A printer port opened for one document: a character printer's device or a file.
class PrinterPort
{
public:
    virtual ~PrinterPort();
    // False when not every byte could be written; error() then says why.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual void close() = 0;
    virtual QString error() const { return {}; }
};

// What a port name may reach: the device a port is configured to (never created, and never a
// regular file, which such a port would empty), or the file a site named as a port's file
// (created or emptied, as a port's output is).
struct PortTarget
{
    enum class Kind { Device, File };
    Kind kind = Kind::Device;
    QString path;
    bool operator==(const PortTarget&) const = default;
};

// Where the terminal's local configuration sends the character printer's output, read from the
// "[impressora]" section of the user's Orvenar/Coletor.ini: each key is a port name (case
// ignored) and its value the device it writes to, or "arquivo:" and the file it writes to;
// "LPT1" goes to the device /dev/lp0 unless configured otherwise. "pagina_codigo" names the
// single-byte code page the text goes out in: "CP850" (the default) or "ISO-8859-1"; another
// name is taken as CP850.
struct PrinterConfiguration
{
    QHash<QString, PortTarget> ports; // upper-case port name -> its device or file
    QString code_page;
};
PrinterConfiguration printer_configuration();

// What a port name reaches: a configured port's target, or an existing character device named
// by its path. Anything else (a name of another computer's printer, a port not configured, a
// path of a file) reaches nothing: nullopt, with the reason.
std::optional<PortTarget> printer_port_target(const QString& port, const PrinterConfiguration& configuration,
                                              QString* error = nullptr);

// Opens a target for writing. A device that does not answer (no reader on a pipe, a printer
// busy or gone) is given up after a time limit, and so is a write it stops taking. nullptr,
// with the reason, when it cannot be opened.
std::unique_ptr<PrinterPort> open_printer_port(const PortTarget& target, QString* error = nullptr);

// The port a name reaches, opened; nullptr with the reason when it reaches nothing or cannot be
// opened.
std::unique_ptr<PrinterPort> open_printer_port(const QString& port, const PrinterConfiguration& configuration,
                                               QString* error = nullptr);

// How long a device may take to open, and to take the next bytes of a write.
struct PrinterPortLimits
{
    int open_ms = 5000;
    int stalled_write_ms = 30000;
};
PrinterPortLimits printer_port_limits();
void set_printer_port_limits(const PrinterPortLimits& limits); // tests shorten them

// The text in the code page; a character the code page lacks becomes "?".
QByteArray encode_single_byte(const QString& text, const QString& code_page);

// Tests: open ports by name through the function instead (an empty function restores the real
// ports).
void set_printer_port_opener_for_tests(std::function<std::unique_ptr<PrinterPort>(const QString& port)> opener);

// A port that keeps what it was given, and refuses everything past a number of bytes, keeping
// the bytes that fitted (as a printer that goes away mid-document).
class RecordingPrinterPort : public PrinterPort
{
public:
    explicit RecordingPrinterPort(std::shared_ptr<QByteArray> sink, qint64 fail_after = -1);
    bool write(const QByteArray& bytes) override;
    void close() override { m_closed = true; }
    bool closed() const { return m_closed; }

private:
    std::shared_ptr<QByteArray> m_sink;
    qint64 m_fail_after;
    bool m_closed = false;
};

} // namespace platform::os
