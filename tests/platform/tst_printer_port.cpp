// The character printer's port: where a port name goes, the code page, and the test double.
#include "platform/os/printer_port.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace platform::os;

// Fixture for resolving printer ports, encoding text for the printer and the port types. All
// settings are sent to an INI file inside m_dir, so the tests read and write only that file.
class TestPrinterPort : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. printer_configuration must find the values written here under the
    // same organization and application, so the IniFormat user path has to point into m_dir before
    // any QSettings object of that kind is built.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    // Runs before every test function and before every data row. Clearing the file stops one row's
    // configured port or code page from reaching the next row.
    void init() { QSettings(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Coletor"_s).clear(); }

    void portTargets_data();
    void portTargets();
    void codePages_data();
    void codePages();
    void recordingPortFailsAfterItsBytes();
    void aDeviceThatStopsTakingBytesIsGivenUp();

private:
    // Holds the settings file and the files of the port tests. It lives as long as the test
    // object, so the path given to QSettings stays valid.
    QTemporaryDir m_dir;
};

// configured is one "key=value" setting in the [impressora] group. Some traces: "LPT1" with
// nothing configured resolves to the device /dev/lp0. Port names ignore case and surrounding
// blanks, so " LPT2 " finds the key "lpt2". A value starting with "arquivo:" names a file instead
// of a device. The code page is CP850 unless "pagina_codigo" is set.
void TestPrinterPort::portTargets_data()
{
    QTest::addColumn<QString>("configured"); // "key=value" in [impressora], or empty
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("target"); // "device:" or "file:" and the path; empty: refused
    QTest::addColumn<QString>("codePage");
    QTest::newRow("LPT1 by default") << QString() << u"LPT1"_s << u"device:/dev/lp0"_s << u"CP850"_s;
    QTest::newRow("case ignored") << QString() << u"lpt1"_s << u"device:/dev/lp0"_s << u"CP850"_s;
    QTest::newRow("LPT1 configured") << u"LPT1=/dev/usb/lp0"_s << u"LPT1"_s << u"device:/dev/usb/lp0"_s << u"CP850"_s;
    QTest::newRow("another port configured")
        << u"lpt2=/dev/usb/lp1"_s << u" LPT2 "_s << u"device:/dev/usb/lp1"_s << u"CP850"_s;
    QTest::newRow("a port's file") << u"LPT3=arquivo:/tmp/lpt3.prn"_s << u"LPT3"_s << u"file:/tmp/lpt3.prn"_s
                                   << u"CP850"_s;
    // A path under /dev that names a character device is accepted as a port by itself.
    QTest::newRow("a character device by its path")
        << QString() << u"/dev/null"_s << u"device:/dev/null"_s << u"CP850"_s;
    // A path is a port only when it is a device. A printer on another computer and an unconfigured
    // COM port are refused as well.
    QTest::newRow("a path of a file is no port") << QString() << u"/tmp/x.prn"_s << QString() << u"CP850"_s;
    QTest::newRow("a port not configured") << QString() << u"COM1"_s << QString() << u"CP850"_s;
    QTest::newRow("another computer's printer") << QString() << u"\\\\SERVIDOR\\EPSON"_s << QString() << u"CP850"_s;
    // A name with a NUL inside is refused. It is not cut at the NUL and opened as "/dev/null".
    QTest::newRow("a NUL inside") << QString() << u"/dev/null"_s + QChar(0) + u"x"_s << QString() << u"CP850"_s;
    QTest::newRow("code page") << u"pagina_codigo=ISO-8859-1"_s << u"LPT1"_s << u"device:/dev/lp0"_s << u"ISO-8859-1"_s;
}

// Runs once per row of portTargets_data.
void TestPrinterPort::portTargets()
{
    QFETCH(QString, configured);
    QFETCH(QString, port);
    QFETCH(QString, target);
    QFETCH(QString, codePage);
    // The QSettings object is destroyed at the closing brace, which writes the value to the file
    // before printer_configuration reads it.
    if (!configured.isEmpty()) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Coletor"_s);
        // The part before the first '=' is the key and everything after it is the value. So
        // "LPT3=arquivo:/tmp/lpt3.prn" keeps "arquivo:/tmp/lpt3.prn" whole.
        settings.setValue(u"impressora/"_s + configured.section(u'=', 0, 0), configured.section(u'=', 1));
    }
    const PrinterConfiguration configuration = printer_configuration();
    QString error;
    const std::optional<PortTarget> reached = printer_port_target(port, configuration, &error);
    // An empty expected target means refusal: no target, and an error text saying why.
    if (target.isEmpty()) {
        QVERIFY(!reached);
        QVERIFY(!error.isEmpty());
    } else {
        QVERIFY2(reached, qPrintable(error));
        // The kind comes from the expected text's prefix. section(':', 1) keeps everything after
        // the first colon, so "file:/tmp/lpt3.prn" gives "/tmp/lpt3.prn".
        const PortTarget::Kind kind = target.startsWith(u"file:"_s) ? PortTarget::Kind::File : PortTarget::Kind::Device;
        QCOMPARE(*reached, (PortTarget { kind, target.section(u':', 1) }));
    }
    // The code page is checked on every row, including rows where the port is refused.
    QCOMPARE(configuration.code_page, codePage);
}

// Each row pairs a code page and a text with the bytes that encode_single_byte must give.
// Characters the page lacks become '?'. An unknown page name falls back to CP850. Control
// characters pass through unchanged, so printer escape sequences reach the printer as written.
void TestPrinterPort::codePages_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CP850") << u"CP850"_s << u"Ação"_s << QByteArray("\x41\x87\xC6\x6F");
    QTest::newRow("CP850 lacks the euro") << u"CP850"_s << u"1€ É"_s << QByteArray("1? \x90");
    QTest::newRow("an unknown page is CP850") << u"XYZ"_s << u"ç"_s << QByteArray("\x87");
    QTest::newRow("ISO-8859-1") << u"ISO-8859-1"_s << u"Ação€"_s << QByteArray("A\xE7\xE3o?");
    QTest::newRow("control codes pass") << u"CP850"_s << u"\x0F\x1BM"_s << QByteArray("\x0F\x1BM");
}

void TestPrinterPort::codePages()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encode_single_byte(text, codePage), bytes);
}

// The recording port accepts up to 5 bytes. "abc" (3 bytes) succeeds. "defg" would make 7, so only
// "de" is recorded and the write fails. After that every write fails, and close marks the port
// closed.
void TestPrinterPort::recordingPortFailsAfterItsBytes()
{
    // The port and the test share the sink, so the test can read what the port recorded.
    auto sink = std::make_shared<QByteArray>();
    RecordingPrinterPort port(sink, 5);
    QVERIFY(port.write("abc"));
    QVERIFY(!port.write("defg"));
    QCOMPARE(*sink, QByteArray("abcde"));
    QVERIFY(!port.write("h"));
    port.close();
    QVERIFY(port.closed());

    // A port's file is created, or emptied, and written; one that cannot be opened fails.
    auto file_sink = m_dir.filePath(u"porta.prn"_s);
    {
        // The earlier file is longer than what the port will write, and its QFile closes at the
        // brace before the port opens it.
        QFile old(file_sink);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("conteúdo antigo, mais longo");
    }
    auto file_port = open_printer_port(PortTarget { PortTarget::Kind::File, file_sink });
    QVERIFY(file_port);
    QVERIFY(file_port->write("x\r\n"));
    file_port->close();
    QFile file(file_sink);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only "x\r\n" remains, none of the earlier text, so opening a file port truncates the file
    // rather than writing over its start.
    QCOMPARE(file.readAll(), QByteArray("x\r\n"));
    QString error;
    // The folder "sem" does not exist, so the file cannot be created, and open_printer_port fills
    // the error.
    QVERIFY(!open_printer_port(PortTarget { PortTarget::Kind::File, m_dir.filePath(u"sem/porta.prn"_s) }, &error));
    QVERIFY(!error.isEmpty());
}

// Both checks use a FIFO in m_dir as the device. Its reading end is held by the test, so the
// port's write end finds a reader.
void TestPrinterPort::aDeviceThatStopsTakingBytesIsGivenUp()
{
    // A pipe whose reader never reads: once its buffer is full, the write waits no longer than
    // the limit.
    const QString fifo = m_dir.filePath(u"parada"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // O_NONBLOCK lets the open for reading return at once, instead of waiting for a writer that
    // does not exist yet.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // The limits are process-wide. They are saved here and put back right after the write, before
    // the checks on its result, so later tests keep the defaults.
    const PrinterPortLimits before = printer_port_limits();
    // Both limits are lowered so that the stalled write is given up within the test's time.
    set_printer_port_limits({ 300, 300 });
    QString error;
    auto port = open_printer_port(PortTarget { PortTarget::Kind::Device, fifo }, &error);
    QVERIFY2(port, qPrintable(error));
    // 4 MiB is far more than a pipe's buffer holds. The reader never drains it, so the write stops
    // making progress once the buffer is full.
    const bool written = port->write(QByteArray(4 * 1024 * 1024, 'x'));
    set_printer_port_limits(before);
    ::close(reader);
    QVERIFY(!written);
    // The error names the stall, which tells it apart from a failed write.
    QVERIFY2(port->error().contains(u"deixou de aceitar dados"_s), qPrintable(port->error()));
    port->close();

    // A reader that goes away fails the write; the program goes on.
    const int leaving = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(leaving >= 0);
    // The port opens while a reader exists. The reader is then closed before anything is written.
    port = open_printer_port(PortTarget { PortTarget::Kind::Device, fifo }, &error);
    QVERIFY2(port, qPrintable(error));
    ::close(leaving);
    // Writing to a FIFO with no reader raises SIGPIPE, which by default ends the process. Reaching
    // the next check shows the port reports a failed write instead.
    QVERIFY(!port->write("x"));
    QVERIFY2(port->error().contains(u"falha ao gravar"_s), qPrintable(port->error()));
}

// No widgets are needed, so the test runs under QCoreApplication.
QTEST_GUILESS_MAIN(TestPrinterPort)
#include "tst_printer_port.moc"
