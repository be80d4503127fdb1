// The character printer's port: where a port name goes, the code page, and the test double.
#include "platform/os/printer_port.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace platform::os;

class TestPrinterPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    void init() { QSettings(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Coletor"_s).clear(); }

    void portTargets_data();
    void portTargets();
    void codePages_data();
    void codePages();
    void recordingPortFailsAfterItsBytes();

private:
    QTemporaryDir m_dir;
};

void TestPrinterPort::portTargets_data()
{
    QTest::addColumn<QString>("configured"); // "key=value" in [impressora], or empty
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("codePage");
    QTest::newRow("LPT1 by default") << QString() << u"LPT1"_s << u"/dev/lp0"_s << u"CP850"_s;
    QTest::newRow("case ignored") << QString() << u"lpt1"_s << u"/dev/lp0"_s << u"CP850"_s;
    QTest::newRow("LPT1 configured") << u"LPT1=/tmp/lpt1.prn"_s << u"LPT1"_s << u"/tmp/lpt1.prn"_s << u"CP850"_s;
    QTest::newRow("another port configured") << u"lpt2=/dev/usb/lp1"_s << u"LPT2"_s << u"/dev/usb/lp1"_s << u"CP850"_s;
    QTest::newRow("any other text is a file") << QString() << u"/tmp/x.prn"_s << u"/tmp/x.prn"_s << u"CP850"_s;
    QTest::newRow("code page") << u"pagina_codigo=ISO-8859-1"_s << u"LPT1"_s << u"/dev/lp0"_s << u"ISO-8859-1"_s;
}

void TestPrinterPort::portTargets()
{
    QFETCH(QString, configured);
    QFETCH(QString, port);
    QFETCH(QString, target);
    QFETCH(QString, codePage);
    if (!configured.isEmpty()) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Coletor"_s);
        settings.setValue(u"impressora/"_s + configured.section(u'=', 0, 0), configured.section(u'=', 1));
    }
    const PrinterConfiguration configuration = printer_configuration();
    QCOMPARE(printer_port_target(port, configuration), target);
    QCOMPARE(configuration.code_page, codePage);
}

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

void TestPrinterPort::recordingPortFailsAfterItsBytes()
{
    auto sink = std::make_shared<QByteArray>();
    RecordingPrinterPort port(sink, 5);
    QVERIFY(port.write("abc"));
    QVERIFY(!port.write("defg"));
    QCOMPARE(*sink, QByteArray("abcde"));
    QVERIFY(!port.write("h"));
    port.close();
    QVERIFY(port.closed());

    auto file_sink = m_dir.filePath(u"porta.prn"_s);
    auto file_port = open_printer_port(file_sink);
    QVERIFY(file_port);
    QVERIFY(file_port->write("x\r\n"));
    file_port->close();
    QFile file(file_sink);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("x\r\n"));
    QString error;
    QVERIFY(!open_printer_port(m_dir.filePath(u"sem/porta.prn"_s), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPrinterPort)
#include "tst_printer_port.moc"
