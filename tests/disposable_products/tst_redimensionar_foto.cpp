// Resizing a chosen picture for the made-to-order screen: in the program, or by the connector.
#include "core/mod_API.h"
#include "disposable_products/Redimensionar_Foto.h"
#include "tests/support/LimiteDeGravacao.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Tests the two picture resizers, the one that works inside the program and the one that runs an
// outside connector, and the setting that picks between them. init gives each test a fresh shared
// database and cleanup drops it. The temporary folder lasts as long as the test object, so
// pictures and the connector script written by one test stay until the object goes.
class TestRedimensionarFoto : public QObject
{
    Q_OBJECT

    QTemporaryDir pasta;
    // Resetting this pointer inside a test removes the database that the resizers need to build an
    // output name, as the hung-connector test does on purpose.
    std::unique_ptr<testsupport::SharedDatabase> db;

    // Writes a solid-colour JPEG of the given size and returns its path, or an empty string if the
    // save fails. The name carries the size, so pictures of different sizes never overwrite each
    // other, and it contains a blank, so the resizers always receive a path with a space in it.
    QString foto(int largura, int altura)
    {
        QImage imagem(largura, altura, QImage::Format_RGB32);
        imagem.fill(Qt::darkCyan);
        const QString nome = pasta.filePath(u"foto %1x%2.jpg"_s.arg(largura).arg(altura));
        if (!imagem.save(nome, "JPG"))
            return {};
        return nome;
    }

    // A connector that writes its arguments, one a line, beside itself; then does what it is told.
    QString conector(const QString& depois)
    {
        // Every call writes the script to the same path, so the last call decides what the
        // connector does. Truncate keeps a shorter script from keeping the tail of a longer one.
        const QString nome = pasta.filePath(u"NUVRALINK.EXE"_s);
        QFile f(nome);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // QString::arg only replaces numbered markers, so printf's '%s' reaches the shell
        // unchanged. %1 becomes the argument file and %2 becomes the command passed in, for
        // example "exit 3" or "exec sleep 30". The escaped \\n is a literal backslash-n in the
        // script, which printf turns into a newline.
        f.write(u"#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1\"\n%2\n"_s
                    .arg(pasta.filePath(u"argumentos.txt"_s), depois)
                    .toUtf8());
        f.close();
        // The owner's execute bit lets the resizer start the script directly as a program, through
        // its #!/bin/sh line.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return nome;
    }

private slots:
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    // Each expected size fits inside 392x294 and keeps the aspect ratio. For 1600x1200 the scale
    // is 392/1600 = 0.245, which gives 392x294. For 600x1200 the height limits it: 294/1200 =
    // 0.245, giving 147x294. For 1960x500 the scale is 392/1960 = 0.2, giving 392x100. At 200x100
    // the picture already fits and is never enlarged.
    void in_process_fits_inside_and_never_enlarges_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<int>("altura");
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("4:3") << 1600 << 1200 << QSize(392, 294);
        QTest::newRow("tall") << 600 << 1200 << QSize(147, 294);
        QTest::newRow("wide") << 1960 << 500 << QSize(392, 100);
        QTest::newRow("smaller stays") << 200 << 100 << QSize(200, 100);
    }
    void in_process_fits_inside_and_never_enlarges()
    {
        QFETCH(int, largura);
        QFETCH(int, altura);
        const QString origem = foto(largura, altura);
        QVERIFY(!origem.isEmpty());
        // The output must lie in the program's temporary folder, end in .jpg and contain no brace.
        // Its format and size are then read back from the written file.
        const QString saida = Redimensionador_Foto_Local().Resize_Image(origem);
        QVERIFY(saida.startsWith(mod_API::Pasta_Temporaria()));
        QVERIFY(saida.endsWith(u".jpg"_s));
        QVERIFY(!saida.contains(u'{'));
        QImageReader leitor(saida);
        QCOMPARE(leitor.format(), QByteArray("jpeg"));
        QTEST(leitor.size(), "tamanho");
        // QVERIFY on the removal also proves the file really existed, and it keeps outputs from
        // piling up across rows.
        QVERIFY(QFile::remove(saida));
    }

    // A disk that takes the picture only in part (here a limit on the size of this process's
    // files, half the picture's size) gives no picture rather than a cut one that the screen
    // would store, and leaves nothing in the temporary folder. Up to 16 KB a buffered file takes
    // every write whole and cuts only its final flush.
    void in_process_gives_no_cut_picture_data()
    {
        // Row "pequena" claims the unlimited output is under 16 KB; the other row claims it is
        // over 32 KB. The test checks these claims, so each row covers the case its name says.
        QTest::addColumn<int>("largura");
        QTest::addColumn<bool>("pequena");
        QTest::newRow("picture under 16 KB") << 60 << true;
        QTest::newRow("picture over 32 KB") << 392 << false;
    }
    void in_process_gives_no_cut_picture()
    {
        QFETCH(int, largura);
        QFETCH(bool, pequena);
        // The height is three quarters of the width: 60 wide gives 60x45 and 392 wide gives
        // 392x294. Both already fit the 392x294 box, so the output keeps the source size.
        QImage imagem(largura, largura * 3 / 4, QImage::Format_RGB32);
        // The fixed seed makes the noise, and so the compressed size, the same on every run. Noise
        // keeps the JPEG from compressing small, which is what pushes the large row past 32 KB.
        QRandomGenerator ruido(7);
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x)
                imagem.setPixel(x, y, ruido.generate());
        const QString origem = pasta.filePath(u"ruido.png"_s);
        QVERIFY(imagem.save(origem, "PNG"));

        QTemporaryDir temporaria;
        // TMPDIR is pointed at a new empty folder so that anything the resizer leaves behind can
        // be counted afterwards. Whether it was set at all is remembered, so that an unset
        // variable is restored as unset and not as empty.
        const bool havia = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray antes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
        // An unlimited run first measures the full output size. That file is removed again so it
        // cannot count as a leftover.
        const QString inteira = Redimensionador_Foto_Local().Resize_Image(origem);
        const qint64 tamanho = QFileInfo(inteira).size();
        QFile::remove(inteira);
        // If the limit cannot be applied, the resize is skipped and this text stays. The isEmpty
        // check then fails and prints it.
        QString saida = u"<não voltou>"_s;
        {
            // The limit, half the full output size, lives only in this block. It is lifted before
            // the environment is restored and before any check writes a report.
            testsupport::LimiteDeGravacao limite { rlim_t(tamanho / 2) };
            if (limite.valido())
                saida = Redimensionador_Foto_Local().Resize_Image(origem);
        }
        // The environment is restored before any QVERIFY, because a failing check returns from the
        // function at once and would leave TMPDIR pointing at a folder that is about to be
        // deleted.
        if (havia)
            qputenv("TMPDIR", antes);
        else
            qunsetenv("TMPDIR");
        QVERIFY2(pequena ? tamanho < 16384 : tamanho > 32768, qPrintable(QString::number(tamanho)));
        QVERIFY2(saida.isEmpty(), qPrintable(saida));
        // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
        // would also fail the test.
        QCOMPARE(QDir(temporaria.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {});
    }

    // A file named .jpg that holds plain text, and a path that does not exist, must both give an
    // empty result.
    void in_process_refuses_what_is_no_picture()
    {
        const QString falsa = pasta.filePath(u"falsa.jpg"_s);
        QFile f(falsa);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma imagem");
        f.close();
        QVERIFY(Redimensionador_Foto_Local().Resize_Image(falsa).isEmpty());
        QVERIFY(Redimensionador_Foto_Local().Resize_Image(pasta.filePath(u"nenhuma.jpg"_s)).isEmpty());
    }

    // The quotes, semicolon and $( ) in the file name would split or expand if they passed through
    // a shell command line. One argument per line in the recorded file shows that each one arrives
    // whole. The order is msgid, height, width, input, output, and the box is the same 392x294 as
    // in the program.
    void the_connector_gets_its_five_arguments_as_a_list()
    {
        const QString origem = pasta.filePath(u"uma foto \"com\" aspas; e $(blanks).jpg"_s);
        // "exit 3" makes the connector fail, yet the resizer still returns the output name it
        // chose.
        const QString saida = Redimensionador_Foto_Conector(conector(u"exit 3"_s)).Resize_Image(origem);
        // The name whether or not the connector wrote it, and whatever its exit code.
        QVERIFY(saida.startsWith(mod_API::Pasta_Temporaria()));
        QVERIFY(saida.endsWith(u".jpg"_s));
        QFile f(pasta.filePath(u"argumentos.txt"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece after the final newline.
        QCOMPARE(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList { u"/msgid:IMG_RESIZE"_s, u"/altura:294"_s, u"/largura:392"_s, u"/in:"_s + origem,
                                u"/out:"_s + saida }));
    }

    // "exec" replaces the shell with sleep, so the process the resizer started is the one that
    // hangs. The second constructor argument bounds the wait, and finishing in under 20 seconds
    // shows the resizer does not wait out the 30-second sleep.
    void a_hung_or_missing_connector_or_no_name_gives_no_name()
    {
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(Redimensionador_Foto_Conector(conector(u"exec sleep 30"_s), 300).Resize_Image(foto(10, 10)).isEmpty());
        QVERIFY(relogio.elapsed() < 20000);
        // The connector path lies in a folder that does not exist, so the program cannot be
        // started at all.
        QVERIFY(Redimensionador_Foto_Conector(pasta.filePath(u"ausente/NUVRALINK.EXE"_s))
                    .Resize_Image(foto(10, 10))
                    .isEmpty());
        // Without the server's GUID there is no name to give.
        const QString origem = foto(10, 10);
        // Both resizers are called after the database is gone, so both must return empty, even
        // with a connector that exits 0.
        db.reset();
        QVERIFY(Redimensionador_Foto_Local().Resize_Image(origem).isEmpty());
        QVERIFY(Redimensionador_Foto_Conector(conector(u"exit 0"_s)).Resize_Image(origem).isEmpty());
    }

    // With no setting row, Redimensionador_Padrao returns the in-process resizer. After
    // DS_IMG_RESIZE_CONECTOR is set to '1', the next call returns the connector one, so the
    // setting is read again on each call.
    void the_setting_chooses_the_connector()
    {
        QVERIFY(dynamic_cast<Redimensionador_Foto_Local*>(Redimensionador_Padrao().get()));
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('DS_IMG_RESIZE_CONECTOR', '1')"_s);
        QVERIFY(dynamic_cast<Redimensionador_Foto_Conector*>(Redimensionador_Padrao().get()));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRedimensionarFoto)
#include "tst_redimensionar_foto.moc"
