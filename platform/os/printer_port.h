#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace platform::os {

// A printer port opened for one document: a character printer's device or a file.
class PrinterPort
{
public:
    virtual ~PrinterPort();
    // False when not every byte could be written.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual void close() = 0;
};

// Where the terminal's local configuration sends the character printer's output, read from the
// "[impressora]" section of the user's Orvenar/Coletor.ini: each key is a port name (case
// ignored) and its value the device or file it writes to; "LPT1" goes to /dev/lp0 unless
// configured otherwise. "pagina_codigo" names the single-byte code page the text goes out in:
// "CP850" (the default) or "ISO-8859-1"; another name is taken as CP850.
struct PrinterConfiguration
{
    QHash<QString, QString> ports; // upper-case port name -> device or file
    QString code_page;
};
PrinterConfiguration printer_configuration();

// The device or file a port text names: a configured port's target, or the text itself.
QString printer_port_target(const QString& port, const PrinterConfiguration& configuration);

// Opens the port's target for writing (a file is created or emptied). nullptr, with the reason,
// when it cannot be opened.
std::unique_ptr<PrinterPort> open_printer_port(const QString& target, QString* error = nullptr);

// The text in the code page; a character the code page lacks becomes "?".
QByteArray encode_single_byte(const QString& text, const QString& code_page);

// Tests: open ports through the function instead (an empty function restores the real ports).
void set_printer_port_opener_for_tests(std::function<std::unique_ptr<PrinterPort>(const QString& target)> opener);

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
