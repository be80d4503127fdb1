// The report preview tool on the demo database, as scripts/report-demo runs it: every report of
// the program exports to PDF, and the demo's orders and RQDs print what a reader looks for.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestReportPreview : public QObject
{
    Q_OBJECT
    QTemporaryDir pasta;

    QString banco() const { return pasta.filePath(u"demo.db"_s); }

    // A Brazilian desk's dates and numbers, as scripts/report-demo sets them; the user's settings
    // file stays out of reach, so the reports come from the build's folder.
    QProcessEnvironment ambiente() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"LC_ALL"_s);
        env.insert(u"LC_TIME"_s, u"pt_BR.UTF-8"_s);
        env.insert(u"LC_NUMERIC"_s, u"pt_BR.UTF-8"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, pasta.filePath(u"config"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(pasta.isValid());
        QProcess p;
        p.start(QStringLiteral(MAKE_DEMO_DB_PATH), { banco() });
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
    }

    void exports_each_report_data()
    {
        QTest::addColumn<QString>("relatorio");
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("order list") << u"Production_Order_Group.rpt"_s
                                    << QStringList { u"página 1 de 1"_s, u"OP 0000001003"_s, u"10,00"_s };
        // Issue and due dates, and the components with what each piece and the order need.
        QTest::newRow("order") << u"Production_Order.rpt"_s
                               << QStringList { u"OP 0000001001"_s, u"01/12/2026"_s, u"18/12/2026"_s, u"2,3500"_s,
                                                u"23,50"_s,         u"23/12/2026"_s, u"20,00"_s };
        QTest::newRow("order with its sale orders")
            << u"Production_Order_Mod3.rpt"_s << QStringList { u"OP 0000001002"_s, u"02/12/2026"_s, u"16/12/2026"_s };
        QTest::newRow("routing sheet") << u"Process_Flow.rpt"_s
                                       << QStringList { u"OP 0000001001 - Lote 1/1"_s, u"GUILHOTINA"_s };
        QTest::newRow("routing sheet with barcodes")
            << u"Process_Flow_CodBar.rpt"_s << QStringList { u"OP 0000001003 - Lote 3/3"_s, u"TORNEAMENTO"_s };
        QTest::newRow("routing sheet by sequence")
            << u"Process_Flow_Codbar_2.rpt"_s << QStringList { u"OP 0000001002"_s, u"INSPEÇÃO DIMENSIONAL"_s };
        // The labels and the capacity analysis read work tables the program fills: empty here.
        QTest::newRow("labels") << u"Process_Flow_Etiqueta.rpt"_s << QStringList {};
        QTest::newRow("capacity") << u"Production_Demanda.rpt"_s << QStringList {};
        // Number, date, defect and the motive written when it was opened.
        QTest::newRow("rqd") << u"RQD.rpt"_s
                             << QStringList { u"RQD 1112261"_s,
                                              u"11/12/2026"_s,
                                              u"D01 - DIMENSIONAL FORA DE TOLERÂNCIA"_s,
                                              u"Diâmetro do furo central acima da tolerância"_s,
                                              u"RQD 1112262"_s,
                                              u"D02 - REBARBA NO CORTE"_s };
    }

    void exports_each_report()
    {
        QFETCH(QString, relatorio);
        QFETCH(QStringList, textos);
        const QString pdf = pasta.filePath(QFileInfo(relatorio).completeBaseName() + u".pdf"_s);
        QProcess p;
        p.setProcessEnvironment(ambiente());
        p.start(QStringLiteral(REPORT_PREVIEW_PATH), { banco(), relatorio, u"--pdf"_s, pdf });
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

        QFile arquivo(pdf);
        QVERIFY2(arquivo.open(QIODevice::ReadOnly), qPrintable(pdf));
        QCOMPARE(arquivo.read(5), QByteArray("%PDF-"));

        QProcess leitor;
        leitor.start(u"pdftotext"_s, { u"-layout"_s, pdf, u"-"_s });
        QVERIFY(leitor.waitForFinished(60000));
        const QString texto = QString::fromUtf8(leitor.readAllStandardOutput());
        for (const QString& t : std::as_const(textos))
            QVERIFY2(texto.contains(t), qPrintable(t + u"\n---\n"_s + texto));
    }
};

QTEST_MAIN(TestReportPreview)

#include "tst_report_preview.moc"
