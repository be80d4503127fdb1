// Quarantine: pending balances, the release and its check under lock, and the automatic
// release of an assured supplier's invoice.
#include "core/valores.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "stock/Anfitriao_Estoque.h"
#include "tests/stock/quarentena_fixture.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstdio>

using namespace estoque_teste;
using namespace quarentena_teste;

namespace {

const char* kVariavel = "COLETOR_QUARENTENA_TERMINAL";

bool liberar(double qtde, const QString& lote = u"L1"_s, const QString& origem = Q1, const QString& item = IT1)
{
    return Cls_Stock().Liberar_Quarentena(QENT, QSAI, origem, A1, u"000123"_s, P1, qtde, 12.5, lote, item, {}, {},
                                          u"LIBERADO"_s, u"0000000007"_s);
}

class JanelaGravada final : public stock::JanelaProgresso
{
public:
    explicit JanelaGravada(QStringList& registro)
        : m_registro(registro)
    {
    }
    void AjustarParaProgresso() override { m_registro << u"ajustar"_s; }
    void definir_maximo(int maximo) override { m_registro << u"max %1"_s.arg(maximo); }
    void definir_valor(int valor) override { m_registro << u"valor %1"_s.arg(valor); }
    void habilitar_fechar(bool sim) override { m_registro << u"fechar %1"_s.arg(sim); }
    void definir_mensagem(const QString& m) override { m_registro << m; }
    void mostrar() override { m_registro << u"mostrar"_s; }

private:
    QStringList& m_registro;
};

class AnfitriaoGravado final : public stock::AnfitriaoEstoque
{
public:
    bool resposta = true;
    QStringList perguntas;
    QStringList avisos;
    QStringList janela;
    int cursores = 0;
    // What another terminal does while the question is on the screen.
    std::function<void()> enquanto_pergunta;

    void avisar(const QString& m) override { avisos << m; }
    bool perguntar(const QString& p) override
    {
        perguntas << p;
        if (enquanto_pergunta)
            enquanto_pergunta();
        return resposta;
    }
    void ampulheta() override { }
    void cursor_padrao() override { ++cursores; }
    void processar_eventos() override { }
    std::unique_ptr<stock::JanelaProgresso> nova_janela_progresso() override
    {
        return std::make_unique<JanelaGravada>(janela);
    }
};

const QString NF2 = u"{F1000000-0000-4000-8000-000000000002}"_s;
const QString PROM2 = u"{0C000000-0000-4000-8000-000000000002}"_s;
const QString PROR2 = u"{0B000000-0000-4000-8000-000000000002}"_s;
const QString IT3 = u"{F1100000-0000-4000-8000-000000000003}"_s;
const QString IT4 = u"{F1100000-0000-4000-8000-000000000004}"_s;

// A host that answers Yes, with no window, and meets the other terminal at the question: by
// then the invoice's releasable items are listed.
class AnfitriaoNaBarreira final : public stock::AnfitriaoEstoque
{
public:
    explicit AnfitriaoNaBarreira(testsupport::Barreira barreira)
        : m_barreira(std::move(barreira))
    {
    }
    void avisar(const QString& m) override { std::fputs(qPrintable(m), stderr); }
    bool perguntar(const QString&) override
    {
        m_barreira.esperar();
        return true;
    }
    void ampulheta() override { }
    void cursor_padrao() override { }
    void processar_eventos() override { }
    std::unique_ptr<stock::JanelaProgresso> nova_janela_progresso() override { return {}; }

private:
    testsupport::Barreira m_barreira;
};

// One terminal of a race, by its part: "6" releases 6 of the 10 in Q1 and writes 1 or 0;
// "automatica" runs NF1's automatic release, held at its level's begin until "manual" has
// released NF1's item by hand (5 of lot L) and committed, after the list was read.
int terminal(const QString& papel)
{
    const QStringList p = papel.split(u'|');
    const QString parte = p.value(2, u"6"_s);
    bool ok = false;
    const int saida = testsupport::trabalhar_como_terminal(p.at(0), [&] {
        const QString listada = p.at(1) + u"/listada"_s;
        const QString liberada = p.at(1) + u"/liberada"_s;
        if (parte == u"automatica"_s) {
            stock::definir_anfitriao(std::make_shared<AnfitriaoNaBarreira>(testsupport::Barreira(listada, 2)));
            auto& conexao = testsupport::conexao_na_barreira(liberada, 2, testsupport::Parada::SoInicio);
            conexao.armar();
            Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
            conexao.chegar();
            stock::definir_anfitriao({});
            ok = true;
        } else if (parte == u"manual"_s) {
            testsupport::Barreira(listada, 2).esperar();
            ok = Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, 5, 12.5, u"L"_s, IT1, {}, {},
                                                u"LIBERADO"_s, u"0000000007"_s);
            testsupport::Barreira(liberada, 2).esperar();
        } else {
            testsupport::conexao_na_barreira(p.at(1), 2).armar();
            ok = Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"1"_s, P1, 6, 1, {}, {}, {}, {}, {}, u"1"_s);
        }
    });
    std::fputs(ok ? "1" : "0", stdout);
    return saida;
}

// The plant of a terminal test on a file, through `exec`: the product, A1, the entry type and
// the quarantine's.
void plantar_arquivo(const std::function<void(const QString&)>& exec)
{
    exec(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES ('P000000000000001', 'CHAPA')"_s);
    exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('A1', 'MATERIA PRIMA')"_s);
    exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo, moty_movi_esto) VALUES ('ENT', 'E', 1)"_s);
    plantar_quarentena(exec);
}

// An item of `nota` received into Q1 in one lot, on the shared connection.
void receber_no_arquivo(const std::function<void(const QString&)>& exec, const QString& nota, const QString& item,
                        const QString& lote, double qtde)
{
    exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_prod_bar__code, "
         u"fiit_qty) VALUES ('%1', '%2', '%3', 'CH-01', %4)"_s.arg(item, nota, P1, mod_Coletor::value_text(qtde)));
    QString kard;
    QString doc;
    QString l = lote;
    if (!Cls_Stock().Make_Moviment_New(t0(), ENT, P1, {}, {}, {}, {}, {}, {}, nota, {}, {}, {}, kard, qtde, doc, 12.5,
                                       u"NF"_s, Q1, {}, {}, {}, item, l, {}, {}, false))
        throw std::runtime_error("entrada recusada");
    exec(u"UPDATE Fiscal_Document_In_Item SET fiit_kard_fkey = %1 WHERE fiit_pkey = '%2'"_s.arg(kard, item));
}

} // namespace

class TestQuarentena : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    std::shared_ptr<AnfitriaoGravado> anfitriao;

    QString texto(const QString& sql) { return core::texto(db->scalar(sql)); }
    double numero(const QString& sql) { return core::numero(db->scalar(sql)); }

private slots:
    // A programming's goods posted into a warehouse, in a lot or in none, as the posting of
    // production records them: the entry names the order and the programming.
    void postar(const QString& prom, double qtde, const QString& lote, const QString& almx = Q1)
    {
        QString kard;
        QString doc;
        QString l = lote;
        QVERIFY(Cls_Stock().Make_Moviment_New(t0(), ENT_PROD, P1, {}, {}, {}, {}, {}, {}, {}, {}, PROR1, prom, kard,
                                              qtde, doc, 1, {}, almx, {}, {}, {}, {}, l, {}, {}, false));
    }

    // A release out of Q1 into A1 naming a programming (and the order given, or none) or an item,
    // in a lot or in none.
    static bool liberar_programacao(const QString& prom, const QString& pror, double qtde, const QString& lote)
    {
        return Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, qtde, 12.5, lote, {}, prom, pror,
                                              u"LIBERADO"_s, u"0000000007"_s);
    }

    // Each warehouse's lots of P1 by their shares against its stock, "almx lots/stock", where
    // they differ or a lot reads below zero there: what must stay empty at every step.
    QString lotes_fora_do_estoque()
    {
        return db->raw_text(
            u"SELECT IFNULL(GROUP_CONCAT(t, '; '), '') FROM (SELECT almx || ' ' || printf('%.3f', lotes) || '/' || "
            u"printf('%.3f', estoque) AS t FROM (SELECT almx_pkey AS almx, (SELECT IFNULL(SUM(CASE klot_tipo WHEN "
            u"'E' THEN klot_qtde WHEN 'S' THEN -klot_qtde ELSE 0 END), 0) FROM Kardex_Lote INNER JOIN Kardex ON "
            u"klot_kard_fkey = kard_pkey WHERE klot_prod_fkey = 'P000000000000001' AND kard_almx_fkey = almx_pkey) "
            u"AS lotes, (SELECT MIN(s) FROM (SELECT SUM(CASE klot_tipo WHEN 'E' THEN klot_qtde WHEN 'S' THEN "
            u"-klot_qtde ELSE 0 END) AS s FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE "
            u"klot_prod_fkey = 'P000000000000001' AND kard_almx_fkey = almx_pkey GROUP BY klot_lote_numero_fkey)) "
            u"AS menor, (SELECT IFNULL(SUM(stoc_actu_qty + stoc_lock_qty), 0) FROM Stock WHERE stoc_prod_fkey = "
            u"'P000000000000001' AND stoc_almx_fkey = almx_pkey) AS estoque FROM Almoxarifados) WHERE "
            u"ROUND(lotes * 1000) <> ROUND(estoque * 1000) OR ROUND(IFNULL(menor, 0) * 1000) < 0)"_s);
    }

    void init()
    {
        db = abrir();
        plantar_quarentena([this](const QString& s) { db->exec(s); });
        db->exec(
            u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb) VALUES (2, '%1', '0000001002')"_s.arg(
                PROR2));
        db->exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty) VALUES (1, "
                 u"'%1', '%3', 10), (2, '%2', '%3', 10)"_s.arg(PROM1, PROM2, PROR1));
        anfitriao = std::make_shared<AnfitriaoGravado>();
        stock::definir_anfitriao(anfitriao);
    }
    void cleanup()
    {
        stock::definir_anfitriao({});
        fechar(db);
    }

    void pendente_e_liberacao()
    {
        receber(*db, IT1, { { u"L1"_s, 100 } }, 100);
        Cls_Stock s;
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, u"L1"_s, IT1, {}), 100.0);
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, {}, IT1, {}), 0.0);
        QVERIFY(!s.Teve_Quarentena_Liberada(P1, u"L1"_s, IT1, {}));

        QVERIFY(liberar(30));
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, u"L1"_s, IT1, {}), 70.0);
        QVERIFY(s.Teve_Quarentena_Liberada(P1, u"L1"_s, IT1, {}));
        QVERIFY(s.Teve_Quarentena_Liberada(P1, u"L1"_s, {}, {}));
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, u"L1"_s, {}, {}), 70.0);
        QCOMPARE(s.Get_Saldo_Quarentena(P1), 70.0);
        QCOMPARE(s.GetActual_Qty(P1, {}, A1), 30.0);
        QCOMPARE(db->raw_text(u"SELECT hsqr_fiit_fkey || '|' || ifnull(hsqr_prom_fkey, 'nulo') || '|' || hsqr_lote || "
                              u"'|' || hsqr_qtde || '|' || hsqr_login_cuse_fkey || '|' || hsqr_liberacao_cuse_fkey "
                              u"FROM Historico_Quarentena"_s),
                 IT1 + u"|nulo|L1|30|0000000000|0000000007"_s);
        // Both movements carry one transfer key and the exit names the item.
        QCOMPARE(numero(u"SELECT COUNT(DISTINCT kard_transf_almx_chave) FROM Kardex WHERE kard_moty_fkey IN ('QSAI', "
                        u"'QENT')"_s),
                 1.0);
        QCOMPARE(texto(u"SELECT kard_fiit_fkey FROM Kardex WHERE kard_moty_fkey = 'QSAI'"_s), IT1);
    }

    void reversao_de_producao_e_decimais()
    {
        Cls_Stock s;
        Movimento m;
        m.tipo = ENT_PROD;
        m.almx = Q1;
        m.qtde = 10;
        m.lote = u"L2"_s;
        m.pror = PROR1;
        QString kard;
        QString doc;
        QString lote = u"L2"_s;
        // The entry of a programming, then a reversal of 4 of it.
        QVERIFY(s.Make_Moviment_New(t0(), ENT_PROD, P1, {}, {}, {}, {}, {}, {}, {}, {}, PROR1, PROM1, kard, 10, doc, 1,
                                    {}, Q1, {}, {}, {}, {}, lote, {}, {}, false));
        s.Make_Kardex_Moviment_New(t0().addSecs(60), P1, ENT_PROD, u"C"_s, u"4"_s, {}, {}, {}, {}, PROR1, PROM1, kard,
                                   doc, 1, {}, Q1, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
        QCOMPARE(texto(u"SELECT klot_tipo FROM Kardex_Lote WHERE klot_qtde = 4"_s), u"S"_s);
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, {}, {}, PROM1), 6.0);
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, u"L2"_s, {}, PROM1), 6.0);
        // The product-only sum counts the reversal by its movement type, an entry.
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, {}, {}, {}), 14.0);

        QCOMPARE(s.Get_Saldo_Quarentena(P2), 0.0);
        m = Movimento();
        m.produto = P2;
        m.almx = Q2;
        m.qtde = 1.239;
        QVERIFY(mover(m));
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P2, {}, {}, {}), 1.239);
        QCOMPARE(s.Get_Saldo_WIP(P2), 0.0);
    }

    // A receipt of thousandths released whole, by hand (in a lot or in none) or automatically:
    // nothing stays in quarantine and the destination holds it all.
    void liberacao_inteira_data()
    {
        QTest::addColumn<QString>("lote");
        QTest::addColumn<bool>("automatica");
        QTest::addColumn<double>("segundo_lote");
        QTest::newRow("manual, sem lote") << QString() << false << 0.0;
        QTest::newRow("manual, em lote") << u"L1"_s << false << 0.0;
        QTest::newRow("automática") << u"L1"_s << true << 0.0;
        QTest::newRow("automática, 7.777 e 4.568") << u"L1"_s << true << 4.568;
    }
    void liberacao_inteira()
    {
        QFETCH(QString, lote);
        QFETCH(bool, automatica);
        QFETCH(double, segundo_lote);
        if (segundo_lote > 0)
            receber(*db, IT1, { { lote, 12.345 - segundo_lote }, { u"L2"_s, segundo_lote } }, 12.345);
        else
            receber(*db, IT1, { { lote, 12.345 } }, 12.345);
        if (automatica)
            Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        else
            QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, 12.345, 12.5, lote, IT1, {}, {},
                                                   u"LIBERADO"_s, u"0000000007"_s));
        QVERIFY(anfitriao->avisos.isEmpty());
        Cls_Stock s;
        QCOMPARE(s.Get_Saldo_Quarentena(P1), 0.0);
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, {}, {}, {}), 0.0);
        QCOMPARE(numero(u"SELECT stoc_actu_qty + stoc_lock_qty FROM Stock WHERE stoc_almx_fkey = 'Q1'"_s), 0.0);
        QCOMPARE(numero(u"SELECT stoc_actu_qty FROM Stock WHERE stoc_almx_fkey = 'A1'"_s), 12.345);
        if (!lote.isEmpty()) {
            QCOMPARE(s.GetSaldo_Lote(P1, lote, Q1), 0.0);
            QCOMPARE(s.GetSaldo_Lote(P1, lote, A1), 12.345 - segundo_lote);
        }
    }

    void verificacao_por_produto_data()
    {
        QTest::addColumn<QString>("lote");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("fica"); // the product's quarantine stock after it; -1: refused
        QTest::newRow("8 sem lote, 7 nas quarentenas") << QString() << 8.0 << IT1 << -1.0;
        QTest::newRow("8 do lote") << u"L1"_s << 8.0 << IT1 << -1.0;
        QTest::newRow("5 sem lote, a origem com 3") << QString() << 5.0 << IT1 << -1.0;
        QTest::newRow("5 sem lote nem item, a origem com 3") << QString() << 5.0 << QString() << -1.0;
        QTest::newRow("5 do lote, que tem 3 na origem") << u"L1"_s << 5.0 << IT1 << -1.0;
        QTest::newRow("3,001 do lote") << u"L1"_s << 3.001 << IT1 << -1.0;
        QTest::newRow("3 do lote") << u"L1"_s << 3.0 << IT1 << 4.0;
        QTest::newRow("3,0005 do lote, 3 no razão") << u"L1"_s << 3.0005 << IT1 << 4.0;
        QTest::newRow("lote com o nome em branco ao redor") << u" L1 "_s << 2.5 << IT1 << 4.5;
    }
    // An item named is checked for what it still has in the origin, and a lot named in the
    // origin, where it leaves from: never below zero there. Naming nothing and no lot, the goods
    // the items hold there are nobody's to take.
    void verificacao_por_produto()
    {
        QFETCH(QString, lote);
        QFETCH(double, qtde);
        QFETCH(QString, item);
        QFETCH(double, fica);
        receber(*db, IT1, { { u"L1"_s, 3 } }, 3, Q1);
        receber(*db, IT2, { { u"L1"_s, 4 } }, 4, Q2);
        const auto antes = digestos(*db);
        QCOMPARE(liberar(qtde, lote, Q1, item), fica >= 0);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        if (fica < 0) {
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
            return;
        }
        QCOMPARE(Cls_Stock().Get_Saldo_Quarentena(P1), fica);
        if (!lote.isEmpty())
            QCOMPARE(Cls_Stock().GetSaldo_Lote(P1, u"L1"_s, Q1), 3 - std::trunc(qtde * 1000) / 1000);
    }

    // Inside a caller's transaction a refusal leaves that transaction open and unharmed.
    void recusa_dentro_da_transacao_do_chamador()
    {
        receber(*db, IT1, { { u"L1"_s, 3 } }, 3);
        mod_Coletor::NivelTransacao nivel;
        QVERIFY(!liberar(5));
        QVERIFY(liberar(2));
        nivel.commit();
        QCOMPARE(numero(u"SELECT COUNT(*) FROM Historico_Quarentena"_s), 1.0);
    }

    void falha_em_cada_comando_nada_grava()
    {
        receber(*db, IT1, { { u"L1"_s, 10 } }, 10);
        stock::definir_saida_critica([](const QString&) {});
        const auto antes = digestos(*db);
        int n = 1;
        for (;; ++n) {
            db->fail_statement(n);
            bool ok = false;
            try {
                ok = liberar(4);
            } catch (const platform::Error&) {
            }
            if (ok)
                break;
            QVERIFY2(tabelas_alteradas(antes, digestos(*db)).isEmpty(), qPrintable(u"comando %1"_s.arg(n)));
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
            db->fail_statement(1000000);
        }
        QVERIFY(n > 10);
        // The statement counter of the last wrapping has not fired: read past the layer.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Historico_Quarentena"_s), u"1"_s);
    }

    void dois_terminais_uma_quarentena()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"q.db"_s);
        database::create_database(arquivo).reset();
        QCOMPARE(testsupport::trabalhar_como_terminal(arquivo,
                                                      [] {
                                                          plantar_arquivo(
                                                              [](const QString& s) { mod_Coletor::Executar_SQL(s); });
                                                          Movimento m;
                                                          m.almx = Q1;
                                                          m.qtde = 10;
                                                          if (!mover(m))
                                                              throw std::runtime_error("entrada recusada");
                                                      }),
                 0);
        const QString barreira = pasta.filePath(u"barreira"_s);
        testsupport::Terminais terminais(kVariavel, 2, [&](int) { return arquivo + u'|' + barreira; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QStringList saidas = terminais.saidas();
        saidas.sort();
        QCOMPARE(saidas, (QStringList { u"0"_s, u"1"_s }));
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        QCOMPARE(c->execute(u"SELECT stoc_actu_qty FROM Stock WHERE stoc_almx_fkey = 'Q1'"_s).fields(0).toDouble(),
                 4.0);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Historico_Quarentena"_s).fields(0).toInt(), 1);
    }

    // NF1's automatic release lists its item; before its level begins, a release by hand of the
    // item's 5 commits. The automatic one then skips the item: NF2's 5 of the same lot stay in
    // quarantine for NF2's own release.
    void automatica_e_manual_ao_mesmo_tempo()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"q.db"_s);
        database::create_database(arquivo).reset();
        QCOMPARE(testsupport::trabalhar_como_terminal(arquivo,
                                                      [] {
                                                          const auto exec
                                                              = [](const QString& s) { mod_Coletor::Executar_SQL(s); };
                                                          plantar_arquivo(exec);
                                                          exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, "
                                                               u"fiin_dist_fkey, fiin_almx_fkey) VALUES ('%1', "
                                                               u"'000124', 'D1', 'A1')"_s.arg(NF2));
                                                          receber_no_arquivo(exec, NF1, IT1, u"L"_s, 5);
                                                          receber_no_arquivo(exec, NF2, IT2, u"L"_s, 5);
                                                      }),
                 0);
        const QStringList partes { u"automatica"_s, u"manual"_s };
        testsupport::Terminais terminais(kVariavel, 2,
                                         [&](int i) { return arquivo + u'|' + pasta.path() + u'|' + partes[i]; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QCOMPARE(terminais.saidas(), (QStringList { u"1"_s, u"1"_s }));

        const auto numero_no_arquivo = [&](const QString& sql) {
            auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
            database::prepare_embedded(*c);
            return c->execute(sql).fields(0).toDouble();
        };
        const QString em_q1 = u"SELECT SUM(stoc_actu_qty) FROM Stock WHERE stoc_almx_fkey = 'Q1'"_s;
        const QString lote_em_q1
            = u"SELECT SUM(loax_saldo) FROM Lote_Almoxarifado WHERE loax_almx_fkey = 'Q1' AND loax_numero = 'L'"_s;
        QCOMPARE(numero_no_arquivo(
                     u"SELECT SUM(hsqr_qtde) FROM Historico_Quarentena WHERE hsqr_fiit_fkey = '%1'"_s.arg(IT1)),
                 5.0);
        QCOMPARE(numero_no_arquivo(u"SELECT SUM(kard_qtde) FROM Kardex WHERE kard_moty_fkey = 'QSAI'"_s), 5.0);
        QCOMPARE(numero_no_arquivo(em_q1), 5.0);
        QCOMPARE(numero_no_arquivo(lote_em_q1), 5.0);

        bool ok = false;
        QCOMPARE(testsupport::trabalhar_como_terminal(arquivo,
                                                      [&] {
                                                          ok = Cls_Stock().Liberar_Quarentena(
                                                              QENT, QSAI, Q1, A1, u"000124"_s, P1, 5, 12.5, u"L"_s, IT2,
                                                              {}, {}, u"LIBERADO"_s, u"0000000007"_s);
                                                      }),
                 0);
        QVERIFY(ok);
        QCOMPARE(numero_no_arquivo(em_q1), 0.0);
        QCOMPARE(numero_no_arquivo(u"SELECT SUM(stoc_actu_qty) FROM Stock WHERE stoc_almx_fkey = 'A1'"_s), 10.0);
    }

    // A release naming an item or a programming frees no more than that item or programming
    // still has in the origin: by its lot there when a lot is named, though the product and the
    // lot hold more there (another invoice's 4.567 of the same lot); by its goods outside lots
    // when none is, so that goods held in a lot leave only by naming it.
    void liberacao_acima_do_pendente_data()
    {
        QTest::addColumn<bool>("programacao");
        QTest::addColumn<QString>("lote");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<bool>("aceita");
        for (const bool programacao : { false, true }) {
            const QString quem = programacao ? u"programação"_s : u"item"_s;
            for (const QString& lote : { u"L1"_s, QString() }) {
                const QString como = quem + (lote.isEmpty() ? u" sem lote"_s : u" com lote"_s);
                QTest::newRow(qPrintable(como + u", o pendente"_s)) << programacao << lote << 1.845 << !lote.isEmpty();
                QTest::newRow(qPrintable(como + u", um milésimo além"_s)) << programacao << lote << 1.846 << false;
            }
        }
        // The item's 1.845 outside lots left by its name with no lot: its lot keeps its own
        // 1.845 for a release by the lot, and nothing more leaves without one.
        QTest::newRow("item com lote, depois do que saiu sem lote") << false << u"L1"_s << 1.845 << true;
        QTest::newRow("item sem lote, depois do que saiu sem lote") << false << QString() << 0.001 << false;
    }
    void liberacao_acima_do_pendente()
    {
        QFETCH(bool, programacao);
        QFETCH(QString, lote);
        QFETCH(double, qtde);
        QFETCH(bool, aceita);
        receber(*db, IT2, { { u"L1"_s, 4.567 } }, 4.567);
        Cls_Stock s;
        const auto liberar_nomeando = [&](double q, const QString& l) {
            return Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, q, 12.5, l,
                                                  programacao ? QString() : IT1, programacao ? PROM1 : QString(),
                                                  programacao ? PROR1 : QString(), u"LIBERADO"_s, u"0000000007"_s);
        };
        if (programacao) {
            // 2.345 posted, 0.2 reversed, 0.3 released: 1.845 pending.
            QString kard;
            QString doc;
            QString l = u"L1"_s;
            QVERIFY(s.Make_Moviment_New(t0(), ENT_PROD, P1, {}, {}, {}, {}, {}, {}, {}, {}, PROR1, PROM1, kard, 2.345,
                                        doc, 1, {}, Q1, {}, {}, {}, {}, l, {}, {}, false));
            s.Make_Kardex_Moviment_New(t0().addSecs(60), P1, ENT_PROD, u"C"_s, u"0.2"_s, {}, {}, {}, {}, PROR1, PROM1,
                                       kard, doc, 1, {}, Q1, {}, {}, {}, {}, l, {}, {}, 0, 0, false, {}, {});
            QVERIFY(liberar_nomeando(0.3, u"L1"_s));
        } else {
            receber(*db, IT1, { { u"L1"_s, 2.345 } }, 2.345);
            QVERIFY(liberar_nomeando(0.5, u"L1"_s));
        }
        if (QByteArray(QTest::currentDataTag()).contains("saiu sem lote")) {
            QString kard;
            QString doc;
            QString semlote;
            QVERIFY(s.Make_Moviment_New(t0(), ENT, P1, {}, {}, {}, {}, {}, {}, NF1, {}, {}, {}, kard, 1.845, doc, 12.5,
                                        u"NF"_s, Q1, {}, {}, {}, IT1, semlote, {}, {}, false));
            QVERIFY(liberar_nomeando(1.845, QString()));
        }
        const double em_quarentena = s.Get_Saldo_Quarentena(P1);
        const auto antes = digestos(*db);
        QCOMPARE(liberar_nomeando(qtde, lote), aceita);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        if (!aceita) {
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
            return;
        }
        QCOMPARE(s.Get_Saldo_Quarentena(P1), std::round((em_quarentena - qtde) * 1000) / 1000);
        if (!lote.isEmpty())
            QCOMPARE(programacao ? s.Get_Saldo_Pendente_Quarentena(P1, lote, {}, PROM1)
                                 : s.Get_Saldo_Pendente_Quarentena(P1, lote, IT1, {}),
                     0.0);
    }

    void programacao_nomeada_data()
    {
        QTest::addColumn<QString>("prom");
        QTest::addColumn<QString>("pror");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("sem a ordem") << PROM1 << QString() << true;
        QTest::newRow("com a ordem") << PROM1 << PROR1 << true;
        QTest::newRow("com a ordem entre espaços") << PROM1 << u" "_s + PROR1 + u" "_s << true;
        QTest::newRow("ordem que não é a da programação") << PROM1 << PROR2 << false;
        QTest::newRow("chave que não é de programação")
            << u"{0C000000-0000-4000-8000-000000000009}"_s << QString() << false;
    }
    // Two programmings posted 8 each into Q1 in lot L. A release naming the first frees its 8
    // once, its rows and lot shares naming it and its order (whose number they carry), whether
    // the caller gave the order or not; a second release of them is refused, and the other
    // programming's 8 leave by its own release. A key that names no programming, or an order
    // that is not the programming's, is refused with nothing written.
    void programacao_nomeada()
    {
        QFETCH(QString, prom);
        QFETCH(QString, pror);
        QFETCH(bool, aceita);
        postar(prom, 8, u"L"_s);
        postar(PROM2, 8, u"L"_s);
        auto antes = digestos(*db);
        QCOMPARE(liberar_programacao(prom, pror, 8, u"L"_s), aceita);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        if (!aceita) {
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
            return;
        }
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(kard_prom_fkey || ' ' || kard_pror_fkey || ' ' || kard_docu_numb, "
                              u"'; ') FROM (SELECT * FROM Kardex WHERE kard_moty_fkey IN ('QSAI', 'QENT') ORDER BY "
                              u"kard_pkey)"_s),
                 u"%1 %2 0000001001; %1 %2 0000001001"_s.arg(PROM1, PROR1));
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(klot_prom_fkey || ' ' || klot_tipo || ' ' || klot_qtde, '; ') FROM "
                              u"(SELECT * FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE "
                              u"kard_moty_fkey IN ('QSAI', 'QENT') ORDER BY kard_pkey)"_s),
                 u"%1 S 8; %1 E 8"_s.arg(PROM1));

        antes = digestos(*db);
        QVERIFY(!liberar_programacao(PROM1, {}, 8, u"L"_s));
        QVERIFY(!liberar_programacao(PROM1, PROR1, 0.001, u"L"_s));
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QVERIFY(liberar_programacao(PROM2, {}, 8, u"L"_s));
        Cls_Stock s;
        QCOMPARE(s.GetActual_Qty(P1, {}, Q1), 0.0);
        QCOMPARE(s.GetActual_Qty(P1, {}, A1), 16.0);
        QCOMPARE(lotes_fora_do_estoque(), QString());
    }

    // PROM1 posted 8 in L1, PROM2 8 in L2; a release naming neither takes L1's 8. The goods PROM1
    // posted are gone with it: a release naming PROM1 with no lot frees nothing of PROM2's lot,
    // and is refused with nothing written; PROM2's own release of L2 empties the quarantine,
    // and no warehouse's lots ever hold more or less than its stock.
    void liberacao_por_nome_sem_lote_depois_do_lote()
    {
        postar(PROM1, 8, u"L1"_s);
        postar(PROM2, 8, u"L2"_s);
        QVERIFY(liberar_programacao({}, {}, 8, u"L1"_s));
        QCOMPARE(lotes_fora_do_estoque(), QString());
        const auto antes = digestos(*db);
        QVERIFY(!liberar_programacao(PROM1, {}, 8, {}));
        QVERIFY(!liberar_programacao(PROM1, PROR1, 0.001, {}));
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QVERIFY(liberar_programacao(PROM2, {}, 8, u"L2"_s));
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, Q1), 0.0);
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, A1), 16.0);
        QCOMPARE(lotes_fora_do_estoque(), QString());
    }

    // IT3 and IT4 received into Q1 in one lot LN34, 5 each. IT3's goods are held in the lot: a
    // release of them by name with no lot is refused with nothing written, IT4's release of the
    // lot takes its 5, IT3's own release by the lot the other 5; at every step Q1's lots hold
    // what Q1 holds.
    void liberacao_por_nome_sem_lote_de_itens_em_lote()
    {
        receber(*db, IT3, { { u"LN34"_s, 5 } }, 5);
        receber(*db, IT4, { { u"LN34"_s, 5 } }, 5);
        const auto liberar_item = [](const QString& item, const QString& lote) {
            return Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, 5, 12.5, lote, item, {}, {},
                                                  u"LIBERADO"_s, u"0000000007"_s);
        };
        const auto antes = digestos(*db);
        QVERIFY(!liberar_item(IT3, {}));
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QCOMPARE(lotes_fora_do_estoque(), QString());
        QVERIFY(liberar_item(IT4, u"LN34"_s));
        QCOMPARE(lotes_fora_do_estoque(), QString());
        QVERIFY(!liberar_programacao({}, {}, 0.001, {}));
        QVERIFY(liberar_item(IT3, u"LN34"_s));
        QCOMPARE(lotes_fora_do_estoque(), QString());
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, Q1), 0.0);
        QCOMPARE(Cls_Stock().GetSaldo_Lote(P1, u"LN34"_s, A1), 10.0);
    }

    void liberacao_sem_nome_nem_lote_data()
    {
        QTest::addColumn<double>("de_ninguem"); // goods in Q1 no item or programming names
        QTest::addColumn<double>("qtde"); // released naming nobody and no lot
        QTest::addColumn<bool>("aceita");
        QTest::newRow("só as de dois donos") << 0.0 << 8.0 << false;
        QTest::newRow("3 de ninguém, 8") << 3.0 << 8.0 << false;
        QTest::newRow("3 de ninguém, 3,001") << 3.0 << 3.001 << false;
        QTest::newRow("3 de ninguém, 3") << 3.0 << 3.0 << true;
    }
    // An item and a programming each have 8 in Q1 outside lots, besides goods nobody names. A
    // release naming nobody and no lot frees no more than those: each owner then releases its own
    // 8 with no lot, and Q1 is empty.
    void liberacao_sem_nome_nem_lote()
    {
        QFETCH(double, de_ninguem);
        QFETCH(double, qtde);
        QFETCH(bool, aceita);
        // The item's entry without lots, linked as the receipt links it, by the item's row.
        db->exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_qty) VALUES "
                 u"('%1', '%2', '%3', 8)"_s.arg(IT1, NF1, P1));
        QString kard;
        QString doc;
        QString semlote;
        QVERIFY(Cls_Stock().Make_Moviment_New(t0(), ENT, P1, {}, {}, {}, {}, {}, {}, NF1, {}, {}, {}, kard, 8, doc,
                                              12.5, u"NF"_s, Q1, {}, {}, {}, {}, semlote, {}, {}, false));
        db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_kard_fkey = %1 WHERE fiit_pkey = '%2'"_s.arg(kard, IT1));
        postar(PROM1, 8, {});
        if (de_ninguem > 0) {
            Movimento m;
            m.almx = Q1;
            m.qtde = de_ninguem;
            QVERIFY(mover(m));
        }
        const auto antes = digestos(*db);
        QCOMPARE(liberar_programacao({}, {}, qtde, {}), aceita);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        if (!aceita)
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, 8, 12.5, {}, IT1, {}, {},
                                               u"LIBERADO"_s, u"0000000007"_s));
        QVERIFY(liberar_programacao(PROM1, {}, 8, {}));
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, Q1), aceita ? 0.0 : de_ninguem);
    }

    void automatica_sim()
    {
        receber(*db, IT1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100);
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QCOMPARE(anfitriao->perguntas.size(), 1);
        QCOMPARE(anfitriao->janela,
                 (QStringList { u"ajustar"_s, u"max 1"_s, u"fechar 0"_s, u"Processando item [CH-01], aguarde..."_s,
                                u"mostrar"_s, u"valor 1"_s, u"Processando item [CH-01] Lote [L1], aguarde..."_s,
                                u"Processando item [CH-01] Lote [L2], aguarde..."_s, u"fechar 1"_s }));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(anfitriao->cursores, 1);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        Cls_Stock s;
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, u"L1"_s, IT1, {}), 0.0);
        QCOMPARE(s.Get_Saldo_Pendente_Quarentena(P1, u"L2"_s, IT1, {}), 0.0);
        QCOMPARE(s.GetActual_Qty(P1, {}, A1), 100.0);
        QCOMPARE(numero(u"SELECT COUNT(*) FROM Historico_Quarentena WHERE hsqr_liberacao_cuse_fkey = '0000000000'"_s),
                 2.0);
        QCOMPARE(texto(u"SELECT MAX(kard_memo) FROM Kardex WHERE kard_moty_fkey = 'QSAI'"_s),
                 u"Liberação automática, fornecedor qualidade assegurada [Sit. Fornecimento: QA-QUALIDADE "
                 u"ASSEGURADA]"_s);
        QCOMPARE(texto(u"SELECT MAX(kard_docu_numb) FROM Kardex WHERE kard_moty_fkey = 'QENT'"_s), u"000123"_s);

        // Released: not offered again.
        anfitriao->perguntas.clear();
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(anfitriao->perguntas.isEmpty());
    }

    // While the question waits, IT1 is released in part by hand or cancelled: the automatic
    // release leaves it whole (its other lot too) and releases IT2 as listed.
    void automatica_reve_os_itens_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("liberado em parte") << u"liberado"_s;
        QTest::newRow("cancelado") << u"cancelado"_s;
    }
    void automatica_reve_os_itens()
    {
        QFETCH(QString, caso);
        receber(*db, IT1, { { u"L1"_s, 6.5 }, { u"L2"_s, 3.5 } }, 10);
        receber(*db, IT2, { { u"L3"_s, 4.125 } }, 4.125);
        anfitriao->enquanto_pergunta = [&] {
            if (caso == u"liberado"_s)
                QVERIFY(liberar(1.25, u"L1"_s));
            else
                db->exec(u"DELETE FROM Fiscal_Document_In_Item WHERE fiit_pkey = '%1'"_s.arg(IT1));
        };
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        Cls_Stock s;
        QCOMPARE(s.GetSaldo_Lote(P1, u"L1"_s, Q1), caso == u"liberado"_s ? 5.25 : 6.5);
        QCOMPARE(s.GetSaldo_Lote(P1, u"L2"_s, Q1), 3.5);
        QCOMPARE(s.GetSaldo_Lote(P1, u"L3"_s, Q1), 0.0);
        QCOMPARE(s.GetSaldo_Lote(P1, u"L3"_s, A1), 4.125);
        QCOMPARE(db->raw_text(u"SELECT group_concat(hsqr_fiit_fkey || ' ' || hsqr_lote || ' ' || hsqr_qtde, ', ') "
                              u"FROM Historico_Quarentena WHERE hsqr_liberacao_cuse_fkey = '0000000000'"_s),
                 IT2 + u" L3 4.125"_s);
    }

    // The goods enter their destination at the full cost they entered quarantine at.
    void automatica_custo_da_entrada()
    {
        receber(*db, IT1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100, Q1, P1, 12.345);
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QCOMPARE(db->raw_text(u"SELECT group_concat(printf('%.4f', kard_custo), ' ') FROM Kardex WHERE kard_moty_fkey "
                              u"= 'QENT'"_s),
                 u"12.3450 12.3450"_s);
        QCOMPARE(numero(u"SELECT kard_custo_medio FROM Kardex WHERE kard_almx_fkey = 'A1' ORDER BY kard_orde DESC"_s),
                 12.345);
    }

    void automatica_nao()
    {
        receber(*db, IT1, { { u"L1"_s, 60 } }, 60);
        anfitriao->resposta = false;
        const auto antes = digestos(*db);
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QCOMPARE(anfitriao->perguntas.size(), 1);
        QVERIFY(anfitriao->janela.isEmpty());
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        // With no host the question answers No.
        stock::definir_anfitriao({});
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
    }

    void automatica_falha_no_segundo_lote()
    {
        receber(*db, IT1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100);
        stock::definir_saida_critica([](const QString&) {});
        db->raw_text(u"CREATE TRIGGER falha_segundo BEFORE INSERT ON Kardex WHEN NEW.kard_moty_fkey = 'QSAI' AND "
                     u"NEW.kard_qtde = 40 BEGIN SELECT RAISE(ABORT, 'falha de teste'); END"_s);
        const auto antes = digestos(*db);
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QCOMPARE(anfitriao->avisos.size(), 1);
        QVERIFY(anfitriao->avisos.first().contains(u"Lote [L2]"_s));
        QCOMPARE(anfitriao->janela.last(), u"fechar 1"_s);
        QCOMPARE(anfitriao->cursores, 1);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // A lot share of no goods (received below the thousandth, so recorded as 0) is a release the
    // release refuses: the automatic release skips it and releases the rest, with no movement
    // or history of it and nothing to tell the operator.
    void automatica_pula_parcela_de_nada()
    {
        receber(*db, IT1, { { u"L1"_s, 60 }, { u"L2"_s, 0.0004 } }, 60);
        QCOMPARE(numero(u"SELECT COUNT(*) FROM Kardex_Lote WHERE klot_lote_numero_fkey = 'L2' AND klot_qtde = 0"_s),
                 1.0);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Cls_Stock\\.Liberar_Quarentena\\(\\): quantidade recusada 0"_s));
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, A1), 60.0);
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, Q1), 0.0);
        QCOMPARE(db->raw_text(u"SELECT group_concat(hsqr_lote, ' ') FROM Historico_Quarentena"_s), u"L1"_s);
        QCOMPARE(numero(u"SELECT COUNT(*) FROM Kardex WHERE kard_moty_fkey IN ('QSAI', 'QENT')"_s), 2.0);
    }

    // The reads of a release and of the automatic release go by index: lot shares and ledger
    // rows by their item, items by their invoice, shares by their kardex row.
    void leituras_por_indice()
    {
        receber(*db, IT1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100);
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        Cls_Stock s;
        s.Get_Saldo_Pendente_Quarentena(P1, u"L1"_s, IT1, {});
        s.Get_Saldo_Pendente_Quarentena(P1, {}, {}, PROM1);
        s.Teve_Quarentena_Liberada(P1, u"L1"_s, IT1, {});
        anfitriao->resposta = false;
        s.Checar_Liberacao_Automatica_Quarentena(NF1);
        QStringList planos;
        for (const QString& comando : std::as_const(gravadora.comandos))
            planos << comando.left(50) + u": "_s + testsupport::query_plan(gravadora.interna(), comando).join(u" / "_s);
        const QString todos = planos.join(u'\n');
        QVERIFY2(!todos.contains(u"SCAN Kardex_Lote"_s) && !todos.contains(u"SCAN Fiscal_Document_In_Item"_s)
                     && !todos.contains(u"SCAN k"_s),
                 qPrintable(todos));
        QVERIFY2(todos.contains(u"IX_Kardex_Lote_klot_fiit_fkey"_s), qPrintable(todos));
        QVERIFY2(todos.contains(u"IX_Kardex_Lote_klot_prom_fkey"_s), qPrintable(todos));
        QVERIFY2(todos.contains(u"INDEX kard_fiit_fkey"_s), qPrintable(todos));
    }

    // On a server the check holds the stock it read until the release commits.
    void verificacao_travada_no_servidor()
    {
        receber(*db, IT1, { { u"L1"_s, 10 } }, 10);
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(!liberar(11));
        QVERIFY(liberar(4));
        // The check of each release; the look-up that makes the destination's stock row, held
        // as well, is not counted here.
        const QStringList leituras
            = testsupport::comandos_com(gravadora, u"AS Total FROM Stock WITH (UPDLOCK, HOLDLOCK)"_s);
        QCOMPARE(leituras.size(), 2);
        for (const QString& leitura : leituras)
            QVERIFY2(leitura.startsWith(u"[T] "_s), qPrintable(leitura));
    }

    // What the release and the automatic release read of the named goods, they read inside
    // their level under the server's lock hints, and by index.
    void pendente_lido_travado_e_por_indice()
    {
        receber(*db, IT1, { { u"L1"_s, 10 } }, 10);
        receber(*db, IT2, { { u"L3"_s, 4 } }, 4);
        QString kard;
        QString doc;
        QString lote = u"L2"_s;
        QVERIFY(Cls_Stock().Make_Moviment_New(t0(), ENT_PROD, P1, {}, {}, {}, {}, {}, {}, {}, {}, PROR1, PROM1, kard, 5,
                                              doc, 1, {}, Q1, {}, {}, {}, {}, lote, {}, {}, false));
        // Goods of each outside lots too, for the releases that name no lot.
        postar(PROM1, 1, {});
        QString semlote;
        QVERIFY(Cls_Stock().Make_Moviment_New(t0(), ENT, P1, {}, {}, {}, {}, {}, {}, NF1, {}, {}, {}, kard, 1, doc,
                                              12.5, u"NF"_s, Q1, {}, {}, {}, IT1, semlote, {}, {}, false));
        Movimento de_ninguem;
        de_ninguem.almx = Q1;
        de_ninguem.qtde = 1;
        QVERIFY(mover(de_ninguem));
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        for (const QString& l : { u"L1"_s, QString() })
            QVERIFY(liberar(1, l));
        for (const QString& l : { u"L2"_s, QString() })
            QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"1"_s, P1, 1, 1, l, {}, PROM1, PROR1, {},
                                                   u"0000000007"_s));
        QVERIFY(liberar_programacao({}, {}, 1, {}));
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QCOMPARE(Cls_Stock().Get_Saldo_Pendente_Quarentena(P1, u"L3"_s, IT2, {}), 0.0);
        QStringList leituras;
        for (const QString& trecho :
             { u"Saida_Quarentena"_s, u"SELECT klot_lote_numero_fkey, klot_fiit_fkey, klot_prom_fkey"_s,
               u"SELECT prom_pror_fkey FROM Production_Order_Moviment"_s, u"Liberavel"_s,
               u"AS Total FROM Stock WITH (UPDLOCK, HOLDLOCK) WHERE stoc_prod_fkey = ? AND stoc_almx_fkey"_s })
            leituras << testsupport::comandos_com(gravadora, trecho);
        // The ledger read and the lot read of six releases (two by item, two by programming, one
        // automatic, one naming nobody and no lot, which reads every owner's there and the
        // origin's stock), the programming's row of the two that name it, the automatic one's
        // question again.
        QCOMPARE(leituras.size(), 6 + 6 + 2 + 1 + 1);
        for (const QString& leitura : std::as_const(leituras)) {
            QVERIFY2(leitura.startsWith(u"[T] "_s) && leitura.contains(u"WITH (UPDLOCK, HOLDLOCK)"_s),
                     qPrintable(leitura));
            const QString plano = testsupport::query_plan(gravadora.interna(), leitura.mid(4)).join(u" / "_s);
            QVERIFY2(!plano.contains(u"SCAN Kardex"_s) && !plano.contains(u"SCAN Fiscal_Document_In_Item"_s),
                     qPrintable(leitura + u": "_s + plano));
        }
    }

    void automatica_nao_oferecida_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("sem tipo de saida") << u"tipo"_s;
        QTest::newRow("item nao todo em lotes") << u"lotes"_s;
        QTest::newRow("ja liberado") << u"liberado"_s;
        QTest::newRow("fornecedor sem quarentena livre") << u"fornecedor"_s;
        QTest::newRow("fora da quarentena") << u"almoxarifado"_s;
    }
    void automatica_nao_oferecida()
    {
        QFETCH(QString, caso);
        receber(*db, IT1, { { u"L1"_s, caso == u"lotes"_s ? 50.0 : 60.0 } }, 60, caso == u"almoxarifado"_s ? A2 : Q1);
        if (caso == u"tipo"_s)
            db->exec(u"UPDATE Moviment_Type SET moty_quarentena_saida = 0"_s);
        if (caso == u"liberado"_s)
            QVERIFY(liberar(10));
        if (caso == u"fornecedor"_s)
            db->exec(u"UPDATE Distributor SET dist_sitfo_id = 2"_s);
        const auto antes = digestos(*db);
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(anfitriao->perguntas.isEmpty());
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
    }
};

int main(int argc, char** argv)
{
    const QByteArray papel = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!papel.isEmpty())
        return terminal(QString::fromUtf8(papel));
    TestQuarentena teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_quarentena.moc"
