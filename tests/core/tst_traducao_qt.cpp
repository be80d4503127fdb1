// Qt's standard buttons in Brazilian Portuguese whatever the machine's language (the tests run
// under LC_ALL=C.UTF-8), through the catalogue loader the program's start-up calls; without the
// catalogue the program goes on and says which package is missing.
#include "core/Traducao_Qt.h"
#include "core/mod_Coletor.h"
#include "platform/ui/modal.h"

#include <QAbstractButton>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;

namespace {

// The texts of the question box's three buttons, as the operator reads them.
QStringList botoes_da_pergunta(const QString& captura = {})
{
    QStringList textos;
    ModalScript script;
    script.answer([&](QDialog& d) {
        auto& caixa = static_cast<QMessageBox&>(d);
        for (const auto botao : { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel })
            textos << (caixa.button(botao) ? caixa.button(botao)->text() : u"<sem botão>"_s);
        const QString pasta = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
        if (!captura.isEmpty() && !pasta.isEmpty())
            d.grab().save(QDir(pasta).filePath(captura));
        platform::ui::press(QMessageBox::No)(d);
    });
    platform::ui::message_box(QMessageBox::Question, mod_Coletor::TITULO_SISTEMA, u"Confirma a gravação dos dados?"_s,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (!script.failures().isEmpty())
        return script.failures();
    return textos;
}

} // namespace

class TestTraducaoQt : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing is loaded yet.
    void sem_catalogo_avisa_o_pacote_e_segue()
    {
        QTemporaryDir vazia;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Tradução do Qt para português do Brasil \\(qtbase_pt_BR\\.qm\\) "
                                                u"não encontrada em .*: instale o pacote qt6-translations-l10n\\."_s));
        QVERIFY(!mod_Coletor::Carregar_Traducao_Qt(vazia.path()));
        QCOMPARE(botoes_da_pergunta(), (QStringList { u"&Yes"_s, u"&No"_s, u"Cancel"_s }));
    }

    void botoes_em_portugues()
    {
        QVERIFY2(mod_Coletor::Carregar_Traducao_Qt(), "instale o pacote qt6-translations-l10n (scripts/install-deps)");
        QCOMPARE(botoes_da_pergunta(u"pergunta_em_portugues.png"_s),
                 (QStringList { u"&Sim"_s, u"&Não"_s, u"Cancelar"_s }));
        // Once loaded, a second call changes nothing.
        QVERIFY(mod_Coletor::Carregar_Traducao_Qt());
    }
};

QTEST_MAIN(TestTraducaoQt)
#include "tst_traducao_qt.moc"
