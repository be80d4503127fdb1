// The rules behind the other-functions page and the packing volumes, without a window, on the
// demo plant: the entries offered per database, the programming found by a scan (and nothing
// found by a scan that is no id), the locations written, the volumes written with their
// description, and a failure at every statement of each write.
#include "core/mod_Coletor.h"
#include "terminal/Outras_Funcoes.h"
#include "terminal/Volumes.h"
#include "tests/terminal/planta_demo.h"

#include <QtTest>

namespace {

const QString kPedido = QStringLiteral("{1D000000-0000-4000-8000-000000000001}");

terminal::Volume volume(const QString& especie = QStringLiteral(" CAIXA "), double embalagem = 0.8, double total = 12.5)
{
    return { kPedido, especie, QStringLiteral(" 40 x 30 x 30 cm"), embalagem, total };
}

} // namespace

class TestOutrasFuncoesRegras : public QObject, private planta::PlantaDemo
{
    Q_OBJECT

    QString extensoes()
    {
        // Builds one string per extension row as "order:J:K", joined by ';' and ordered by order
        // id, with '-' for NULL. An empty text then shows as nothing between the colons, so "2::-"
        // means J holds an empty string while K is NULL.
        return db->raw_text(QStringLiteral("SELECT GROUP_CONCAT(opext_pror_id || ':' || IFNULL(opext_varchar_01, '-') "
                                           "|| ':' || IFNULL(opext_varchar_02, '-'), ';') FROM (SELECT * FROM "
                                           "Ordem_Producao_Extensao ORDER BY opext_pror_id)"));
    }

    QString volumes()
    {
        // Lists every volume as counter|description|order key|fiou
        // key|memo|weight|dimension|species|packing weight|capacity, ordered by counter. Only the
        // fiou key is wrapped in IFNULL. In SQLite, || with a NULL yields NULL and GROUP_CONCAT
        // skips NULLs, so a row with any other NULL column drops out of the result.
        return db->raw_text(QStringLiteral(
            "SELECT GROUP_CONCAT(fiov_contador || '|' || fiov_desc || '|' || fiov_selo_fkey || '|' || "
            "IFNULL(fiov_fiou_fkey, 'NULL') || '|' || fiov_memo || '|' || fiov_peso || '|' || fiov_dimensao || '|' "
            "|| fiov_especie || '|' || fiov_peso_embalagem || '|' || fiov_capacidade_embalagem, ';') FROM (SELECT * "
            "FROM Fiscal_Document_Out_Volumes ORDER BY fiov_contador)"));
    }

    // Each failure leaves the tables as they were and no transaction open; the write then runs whole.
    template <typename Escrita, typename Retrato> void falhar_e_completar(Escrita escrever, Retrato retrato)
    {
        // Snapshot of the tables before any attempt, so the last check can tell that the final run
        // changed something.
        const QString antes = retrato();
        int falhas = 0;
        // The shared helper gets the write, the snapshot and an empty lambda, and fills falhas
        // with the number of failures it forced.
        PlantaDemo::falhar_cada_comando(
            escrever, retrato, [] {}, falhas);
        // A check inside the helper already failed; stopping here keeps that first report from
        // being buried under follow-up failures.
        if (QTest::currentTestFailed())
            return;
        // At least two statements must have failed, which proves the write has more than one step.
        // A failure after the first step must then also leave the tables as they were.
        QVERIFY(falhas >= 2);
        // The run with no forced failure must really have written.
        QVERIFY(retrato() != antes);
    }

private slots:
    // Every test starts on a freshly opened demo plant and closes it afterwards, so writes made in
    // one test never reach the next.
    void init() { abrir(); }
    void cleanup() { fechar(); }

    void opcoes_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<bool>("oferecidas");
        // The database name matches QX in any case, but only exactly: a longer name or surrounding
        // blanks get no entries.
        QTest::newRow("QX") << "QX" << true;
        QTest::newRow("qx in small letters") << "qx" << true;
        QTest::newRow("mixed case") << "Qx" << true;
        QTest::newRow("only begins with QX") << "QXA" << false;
        QTest::newRow("another customer") << "DEMO" << false;
        QTest::newRow("blank around QX") << " QX" << false;
        QTest::newRow("none") << "" << false;
    }

    void opcoes()
    {
        QFETCH(QString, banco);
        QFETCH(bool, oferecidas);
        const QList<terminal::OpcaoOutrasFuncoes> opcoes = terminal::opcoes_outras_funcoes(banco);
        if (!oferecidas) {
            QVERIFY(opcoes.isEmpty());
            return;
        }
        // J comes before K, and the page relies on this order.
        QCOMPARE(opcoes.size(), 2);
        QCOMPARE(opcoes[0].chave, QStringLiteral("QX_LOCAL_J"));
        QCOMPARE(opcoes[0].titulo, QStringLiteral("LOCALIZAÇÃO J"));
        QCOMPARE(opcoes[0].observacao, QStringLiteral("Preencher com a Localização J da peça"));
        QCOMPARE(opcoes[1].chave, QStringLiteral("QX_LOCAL_K"));
        QCOMPARE(opcoes[1].titulo, QStringLiteral("LOCALIZAÇÃO K"));
        QCOMPARE(opcoes[1].observacao, QStringLiteral("Preencher com a Localização K da peça"));
        // tipo_localizacao maps the key to the column written: 1 for J, 2 for K. The key is
        // matched case-sensitively, so "qx_local_j" gives 0, which writes neither column.
        QCOMPARE(terminal::tipo_localizacao(opcoes[0].chave), 1);
        QCOMPARE(terminal::tipo_localizacao(opcoes[1].chave), 2);
        QCOMPARE(terminal::tipo_localizacao(QStringLiteral("qx_local_j")), 0);
    }

    void programacao_data()
    {
        QTest::addColumn<QString>("escaneado");
        QTest::addColumn<QString>("esperado"); // "id|number|product|J|K"; empty: not found
        // Order 1 has J set and K empty. The scan is trimmed, so "  2 " finds order 2. Text that
        // is not a plain run of digits finds nothing, and so does the injection attempt.
        QTest::newRow("with location J") << "1"
                                         << "1|0000001001|SUP-200 - SUPORTE SOLDADO 200MM|PRATELEIRA A3|";
        QTest::newRow("blanks around") << "  2 "
                                       << "2|0000001002|EIX-040 - EIXO USINADO 40MM||";
        QTest::newRow("no such programming") << "999"
                                             << "";
        QTest::newRow("letters") << "ABC"
                                 << "";
        QTest::newRow("apostrophe") << "1' OR '1'='1"
                                    << "";
        QTest::newRow("a sign") << "-1"
                                << "";
        QTest::newRow("decimals") << "1.0"
                                  << "";
        QTest::newRow("too long for an id") << "1234567890123456789"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void programacao()
    {
        QFETCH(QString, escaneado);
        QFETCH(QString, esperado);
        const std::optional<terminal::OrdemLocalizacao> o = terminal::localizar_programacao(escaneado);
        QCOMPARE(o.has_value(), !esperado.isEmpty());
        if (o)
            QCOMPARE(QStringList({ o->pror_id, o->pror_docu_numb, o->produto, o->local_j, o->local_k }).join(u'|'),
                     esperado);
    }

    // Each location writes its own column; the order without an extension row gets one.
    void gravar_localizacao()
    {
        // Type 2 writes K for order 1 with its blanks trimmed, and J keeps its earlier value.
        terminal::gravar_localizacao(QStringLiteral("1"), 2, QStringLiteral("  BANCADA 4  "));
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA A3:BANCADA 4"));
        terminal::gravar_localizacao(QStringLiteral("1"), 1, QStringLiteral("PRATELEIRA B1"));
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA B1:BANCADA 4"));
        // Order 2 has no extension row yet, so one is created. J gets an empty string, not NULL,
        // while K stays NULL.
        terminal::gravar_localizacao(QStringLiteral("2"), 1, QString());
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA B1:BANCADA 4;2::-"));
        // Type 0 still creates order 3's row, with both columns NULL; "NADA" is written nowhere.
        terminal::gravar_localizacao(QStringLiteral("3"), 0, QStringLiteral("NADA"));
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA B1:BANCADA 4;2::-;3:-:-"));
        // No transaction is left open after the writes.
        QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
    }

    void localizacao_falha_em_cada_comando()
    {
        // Order 2 starts with no extension row, so this write must create one. The expected result
        // gives it a NULL J and K7.
        falhar_e_completar([] { terminal::gravar_localizacao(QStringLiteral("2"), 2, QStringLiteral("K7")); },
                           [this] { return extensoes(); });
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA A3:-;2:-:K7"));
    }

    void pedido_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("achado");
        // The number is compared as text, so "5001" misses the zero-padded value. Surrounding
        // blanks are trimmed, and the apostrophe text matches nothing.
        QTest::newRow("the number") << "0000005001" << true;
        QTest::newRow("blanks around") << " 0000005001  " << true;
        QTest::newRow("compared as text") << "5001" << false;
        QTest::newRow("apostrophe") << "0000005001' OR ''='" << false;
    }

    void pedido()
    {
        QFETCH(QString, digitado);
        QFETCH(bool, achado);
        const std::optional<terminal::PedidoVolume> p = terminal::localizar_pedido(digitado);
        QCOMPARE(p.has_value(), achado);
        if (p) {
            QCOMPARE(p->selo_pkey, kPedido);
            QCOMPARE(p->cliente, QStringLiteral("METALÚRGICA DEMONSTRAÇÃO"));
        }
    }

    void embalagem()
    {
        // The pt-BR locale makes the capacity print with a decimal comma, as in "400,00". All
        // reads happen before the checks, so the locale is reset even when a check returns early.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Packaging 3 gets only an id and a blank-padded description. Its capacity, weight and
        // instructions then come back as 0,00, 0 and empty, with the species trimmed.
        db->exec(QStringLiteral("INSERT INTO Embalagem_Despacho (embds_id, embds_descricao) VALUES (3, ' SACO ')"));
        const std::optional<terminal::EmbalagemVolume> e = terminal::ler_embalagem(2);
        const std::optional<terminal::EmbalagemVolume> vazia = terminal::ler_embalagem(3);
        // No packaging has id 9.
        const bool nenhuma = terminal::ler_embalagem(9).has_value();
        QLocale::setDefault(QLocale::c());
        QVERIFY(e);
        QCOMPARE(e->instrucoes, QStringLiteral("Capacidade Máxima: 400,00 | Cintar e identificar os quatro lados."));
        QCOMPARE(e->especie, QStringLiteral("ENGRADADO DE MADEIRA"));
        QCOMPARE(e->dimensoes, QStringLiteral("100 x 80 x 60 cm"));
        QCOMPARE(e->peso_vazio, 18.5);
        QVERIFY(vazia);
        QCOMPARE(vazia->instrucoes, QStringLiteral("Capacidade Máxima: 0,00 | "));
        QCOMPARE(vazia->especie, QStringLiteral("SACO"));
        QCOMPARE(vazia->peso_vazio, 0.0);
        QVERIFY(!nenhuma);
        // The count includes the row inserted above.
        QCOMPARE(terminal::listar_embalagens().record_count(), 3);
    }

    void conferir_data()
    {
        QTest::addColumn<QString>("especie");
        QTest::addColumn<double>("embalagem");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("recusa");
        const QString pesos = QStringLiteral("O peso da embalagem e peso total são obrigatórios.");
        QTest::newRow("complete") << "CAIXA" << 0.8 << 12.5 << QString();
        QTest::newRow("species of blanks") << "   " << 0.8 << 12.5 << "Espécie é obrigatória.";
        // The species is checked first: with the species and both weights missing, only the
        // species message appears.
        QTest::newRow("species before weights") << "" << 0.0 << 0.0 << "Espécie é obrigatória.";
        QTest::newRow("no packing weight") << "CAIXA" << 0.0 << 12.5 << pesos;
        QTest::newRow("no total weight") << "CAIXA" << 0.8 << 0.0 << pesos;
        // A weight under a hundredth is refused just like zero.
        QTest::newRow("below a hundredth") << "CAIXA" << 0.004 << 12.5 << pesos;
    }

    void conferir()
    {
        QFETCH(QString, especie);
        QFETCH(double, embalagem);
        QFETCH(double, total);
        QFETCH(QString, recusa);
        // No refusal becomes an empty string, which matches the complete row.
        QCOMPARE(terminal::conferir_volume(volume(especie, embalagem, total)).value_or(QString()), recusa);
    }

    // Each volume is described by its own counter.
    void gravar_volume()
    {
        // The description comes from the counter, and even the ENGRADADO volume is named "CAIXA ID
        // 2". The species is stored trimmed, but the dimension keeps its leading blank. The fiou
        // key is NULL, the memo is empty and the capacity is 0.
        QCOMPARE(terminal::gravar_volume(volume()), QStringLiteral("CAIXA ID 1"));
        QCOMPARE(terminal::gravar_volume(volume(QStringLiteral("ENGRADADO"), 18.5, 200)), QStringLiteral("CAIXA ID 2"));
        QCOMPARE(volumes(),
                 QStringLiteral("1|CAIXA ID 1|%1|NULL||12.5| 40 x 30 x 30 cm|CAIXA|0.8|0;"
                                "2|CAIXA ID 2|%1|NULL||200| 40 x 30 x 30 cm|ENGRADADO|18.5|0")
                     .arg(kPedido));
    }

    // No volume is ever left without its description.
    void volume_falha_em_cada_comando()
    {
        falhar_e_completar([] { terminal::gravar_volume(volume()); }, [this] { return volumes(); });
        // After every forced failure and the final run, exactly one volume exists, and it carries
        // its description.
        QCOMPARE(volumes(), QStringLiteral("1|CAIXA ID 1|%1|NULL||12.5| 40 x 30 x 30 cm|CAIXA|0.8|0").arg(kPedido));
    }
};

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestOutrasFuncoesRegras)
#include "tst_outras_funcoes_regras.moc"
