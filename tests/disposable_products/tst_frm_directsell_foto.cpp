// The product picture dialog, worked by keys through the modal seam, its file dialog answered
// by a script.
#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "disposable_products/frm_DirectSell_Foto.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;

namespace {

// A file dialog whose answers are queued; an unanswered call counts as cancelled.
class DialogoRoteirizado : public platform::ui::FileDialog
{
public:
    // Holds references to the test's own lists, which therefore must outlive this dialog; init
    // installs it and cleanup removes it.
    explicit DialogoRoteirizado(QList<std::optional<QString>>& respostas, QStringList& pedidos)
        : m_respostas(respostas)
        , m_pedidos(pedidos)
    {
    }
    std::optional<QString> open_file(QWidget*, const QString& title, const QString& folder,
                                     const QString& filter) override
    {
        // Every call is recorded as title|folder|filter so the test can check what the screen
        // asked for. The next queued answer is then taken, and an empty queue gives nullopt, which
        // counts as a cancel.
        m_pedidos << title + u'|' + folder + u'|' + filter;
        return m_respostas.isEmpty() ? std::nullopt : m_respostas.takeFirst();
    }

private:
    QList<std::optional<QString>>& m_respostas;
    QStringList& m_pedidos;
};

void apertar(QDialog& d, const QString& nome)
{
    // The button is looked up by object name, and the test fails if it is not found. Space on the
    // focused button clicks it, as a key user would.
    auto* botao = d.findChild<QPushButton*>(nome);
    QVERIFY(botao);
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Space);
}

QString dimensao(QDialog& d, int i)
{
    return d.findChild<QLabel*>(u"lblFoto_Dimensao(%1)"_s.arg(i))->text();
}

} // namespace

class TestFrmDirectSellFoto : public QObject
{
    Q_OBJECT

    QList<std::optional<QString>> respostas;
    QStringList pedidos;
    QStringList temporarios;
    QString jpeg;
    QString falso;
    // A 40 x 30 picture filled red in initTestCase; it stands as the picture already held, so the
    // test can check it is kept when a load fails.
    QImage antiga { 40, 30, QImage::Format_RGB32 };

    QString temporario(const QString& sufixo)
    {
        // Each call gives a new unique name in the temporary folder and records it, so that
        // cleanupTestCase removes every file made.
        const QString caminho
            = mod_API::Pasta_Temporaria() + u"foto_"_s + QUuid::createUuid().toString(QUuid::WithoutBraces) + sufixo;
        temporarios << caminho;
        return caminho;
    }

private slots:
    void initTestCase()
    {
        // A real 800 x 600 JPEG and a .jpg file holding plain text are written once and shared by
        // all the tests.
        jpeg = temporario(u".jpg"_s);
        QImage imagem(800, 600, QImage::Format_RGB32);
        imagem.fill(Qt::darkCyan);
        QVERIFY(imagem.save(jpeg, "JPG"));
        falso = temporario(u".jpg"_s);
        QFile f(falso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma imagem");
        antiga.fill(Qt::red);
    }
    void cleanupTestCase()
    {
        // Every file is removed first, and only then is each one checked to be gone.
        for (const QString& t : std::as_const(temporarios))
            QFile::remove(t);
        for (const QString& t : std::as_const(temporarios))
            QVERIFY(!QFile::exists(t));
    }
    void init()
    {
        respostas.clear();
        pedidos.clear();
        // Each test starts with an empty queue and an empty record, and the scripted dialog takes
        // the place of the platform's file dialog.
        platform::ui::set_file_dialog(std::make_unique<DialogoRoteirizado>(respostas, pedidos));
    }
    void cleanup() { platform::ui::set_file_dialog(nullptr); }

    void open_data();
    void open();
    void clear();
    void fitToThePanel();
    void closeWithoutSaving();
    void screenshot();
};

void TestFrmDirectSellFoto::open_data()
{
    QTest::addColumn<QString>("arquivo"); // "jpeg", "falso", "ausente", or empty for a cancel
    QTest::addColumn<bool>("muda");
    QTest::addColumn<QString>("mensagem");

    // Only the real JPEG changes the picture. A file that is not a picture raises the message; a
    // missing file and a cancel both leave without any message.
    QTest::newRow("800 x 600 JPEG") << u"jpeg"_s << true << u""_s;
    QTest::newRow("not a picture")
        << u"falso"_s << false
        << u"Não foi possível carregar a imagem. Certifique-se de que ela é uma imagem válida do tipo BMP ou JPG."_s;
    QTest::newRow("file that does not exist") << u"ausente"_s << false << u""_s;
    QTest::newRow("dialog cancelled") << u""_s << false << u""_s;
}

void TestFrmDirectSellFoto::open()
{
    QFETCH(QString, arquivo);
    QFETCH(bool, muda);
    QFETCH(QString, mensagem);

    // An empty path queues no answer, so the file dialog returns nullopt, which is how the cancel
    // row is made.
    const QString caminho = arquivo == u"jpeg"_s ? jpeg
        : arquivo == u"falso"_s                  ? falso
        : arquivo == u"ausente"_s                ? mod_API::Pasta_Temporaria() + u"nao_existe.jpg"_s
                                                 : QString();
    if (!caminho.isEmpty())
        respostas << caminho;

    ModalScript script;
    QString rotulo;
    script.answer([&](QDialog& d) {
        apertar(d, u"cmdFoto_Abrir(1)"_s);
        rotulo = dimensao(d, 1);
        apertar(d, u"cmdClose"_s);
    });
    // Queued after the screen's answer, because the error message opens while that answer is
    // pressing the open button.
    if (!mensagem.isEmpty())
        script.answer(platform::ui::press(QMessageBox::Ok));

    // Both halves start with the old picture but only half 1 is tagged, so the test can check that
    // half 0 is untouched and that half 1 keeps both its picture and its tag when the load fails.
    frm_DirectSell_Foto foto;
    foto.setPicture(0, antiga);
    foto.setPicture(1, antiga);
    foto.setTag(1, u"/anterior.jpg"_s);
    platform::ui::run_modal(foto);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));

    QVERIFY(foto.Success());
    // Exactly one file-dialog call in every row, cancel included, starting in the program's folder
    // with the BMP and JPG filter.
    QCOMPARE(pedidos,
             QStringList { u"Procurar foto ou imagem de produto...|"_s + mod_Coletor::Pasta_Programa()
                           + u"|Arquivos de Imagens (JPEG ou BITMAP)|*.bmp;*.jpg"_s });
    if (muda) {
        QCOMPARE(rotulo, u"Dimensões: 800 x 600 Pixels"_s);
        QCOMPARE(foto.Tag(1), jpeg);
        QCOMPARE(foto.Picture(1).size(), QSize(800, 600));
    } else {
        // The label reads 0 x 0 whenever nothing was loaded, even though the old picture itself is
        // kept.
        QCOMPARE(rotulo, u"Dimensões: 0 x 0 Pixels"_s);
        QCOMPARE(foto.Tag(1), u"/anterior.jpg"_s);
        QCOMPARE(foto.Picture(1), antiga);
    }
    // The other half is handed back as it came.
    QCOMPARE(foto.Picture(0), antiga);
    QVERIFY(foto.Tag(0).isEmpty());
    // Counts the system messages with the expected text; the count must be 0 when no text is
    // expected.
    const int mensagens = int(std::count_if(script.shown().begin(), script.shown().end(), [&](const auto& s) {
        return s.title == mod_Coletor::TITULO_SISTEMA && s.text == mensagem;
    }));
    QCOMPARE(mensagens, mensagem.isEmpty() ? 0 : 1);
}

void TestFrmDirectSellFoto::clear()
{
    ModalScript script;
    QString rotulo;
    script.answer([&](QDialog& d) {
        // Clearing half 0 empties its picture and tags it EXCLUIR, and its label drops the
        // "Pixels" word.
        apertar(d, u"cmdFoto_Novo(0)"_s);
        rotulo = dimensao(d, 0);
        apertar(d, u"cmdClose"_s);
    });
    frm_DirectSell_Foto foto;
    foto.setPicture(0, antiga);
    foto.setTag(0, jpeg);
    platform::ui::run_modal(foto);
    QVERIFY(script.failures().isEmpty());
    QVERIFY(foto.Success());
    QCOMPARE(rotulo, u"Dimensões: 0 x 0"_s);
    QCOMPARE(foto.Tag(0), u"EXCLUIR"_s);
    QVERIFY(foto.Picture(0).isNull());
}

void TestFrmDirectSellFoto::fitToThePanel()
{
    respostas << jpeg;
    ModalScript script;
    QList<QSize> tamanhos;
    script.answer([&](QDialog& d) {
        auto* img = d.findChild<QLabel*>(u"imgFoto(0)"_s);
        apertar(d, u"cmdFoto_Abrir(0)"_s);
        // Right after loading, the label takes the picture's natural size of 800 x 600. Checking
        // the fit box scales it to the fixed panel size, and unchecking it restores 800 x 600.
        tamanhos << img->size();
        auto* ajustar = d.findChild<QCheckBox*>(u"chkFoto_Redimensionar(0)"_s);
        ajustar->setFocus();
        QTest::keyClick(ajustar, Qt::Key_Space);
        tamanhos << img->size();
        QVERIFY(img->hasScaledContents());
        QTest::keyClick(ajustar, Qt::Key_Space);
        tamanhos << img->size();
        QVERIFY(!img->hasScaledContents());
        apertar(d, u"cmdCancelar"_s);
    });
    frm_DirectSell_Foto foto;
    platform::ui::run_modal(foto);
    QVERIFY(script.failures().isEmpty());
    using platform::ui::px;
    QCOMPARE(tamanhos, QList<QSize>({ QSize(800, 600), QSize(px(5505), px(3225)), QSize(800, 600) }));
}

void TestFrmDirectSellFoto::closeWithoutSaving()
{
    respostas << jpeg;
    ModalScript script;
    script.answer([&](QDialog& d) {
        apertar(d, u"cmdFoto_Abrir(0)"_s);
        // Cancelling makes Success false even after a picture was loaded.
        apertar(d, u"cmdCancelar"_s);
    });
    frm_DirectSell_Foto foto;
    platform::ui::run_modal(foto);
    QVERIFY(script.failures().isEmpty());
    QVERIFY(!foto.Success());
}

void TestFrmDirectSellFoto::screenshot()
{
    // Runs only when the environment variable names a folder. It saves a picture of the dialog
    // with half 0 loaded and fitted and half 1 cleared.
    const QString pasta = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
    if (pasta.isEmpty())
        QSKIP("COLETOR_SCREENSHOT_DIR not set");
    respostas << jpeg;
    ModalScript script;
    script.answer([&](QDialog& d) {
        apertar(d, u"cmdFoto_Abrir(0)"_s);
        apertar(d, u"cmdFoto_Novo(1)"_s);
        auto* ajustar = d.findChild<QCheckBox*>(u"chkFoto_Redimensionar(0)"_s);
        ajustar->setChecked(true);
        QVERIFY(d.grab().save(QDir(pasta).filePath(u"frm_DirectSell_Foto.png"_s)));
        apertar(d, u"cmdCancelar"_s);
    });
    frm_DirectSell_Foto foto;
    platform::ui::run_modal(foto);
    QVERIFY(script.failures().isEmpty());
}

QTEST_MAIN(TestFrmDirectSellFoto)
#include "tst_frm_directsell_foto.moc"
