// The programming of a batch: its material check list, the sequence text of its units, the
// transfer types and lots offered, the checks and the save with its allocation rows.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "production/Cls_OP.h"
#include "routing/Programacao_Lote.h"
#include "tests/routing/programacao_lote_fixture.h"
#include "tests/support/QuantidadesHostis.h"
#include "tests/support/Terminais.h"
#include "tests/support/TestDatabase.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace programacao_lote;

using namespace programacao_fixture;

namespace {

// Name of the environment variable that switches this executable into a terminal: when main finds
// it set, the process runs one side of a race against the file it names instead of the test suite.
constexpr const char* kTerminal = "TST_PROGRAMACAO_LOTE_TERMINAL";

const QDateTime kInicio(QDate(2026, 12, 14), QTime(7, 30, 0));
const QDateTime kPrevisao(QDate(2026, 12, 18), QTime(17, 0, 0));

// Builds a batch programming for kOrdem with type 1, entry E01, exit S01, and a padded sequence,
// memo and lot. The save test shows them stored trimmed, so " L-77 " becomes "L-77". The quantity
// already programmed is read here, when the maximum is given, so batches saved after this call
// lower what is still free.
Programacao programacao(double qtde, double maximo)
{
    Programacao p;
    p.Pror_Pkey = kOrdem;
    p.Qtde_Maxima = maximo;
    // This is a snapshot taken at construction. Tests that need a later batch to count against the
    // maximum must build the programming before adding that batch.
    p.Programado_No_Maximo = Quantidade_Programada(kOrdem);
    p.Tipo = 1;
    p.Qtde = qtde;
    p.Sequencia = u" 1-6/50 "_s;
    p.Entrada = u"E01"_s;
    p.Saida = u"S01"_s;
    p.Inicio = kInicio;
    p.Previsao = kPrevisao;
    p.Memo = u" Cuidado: aço 'inox' "_s;
    p.Lote = u" L-77 "_s;
    return p;
}

// A terminal's part in the race of a save and the order's removal: the save's level begins
// only once the other terminal has removed the order; it writes what it saved or its refusal.
int terminal_da_remocao(const QString& arquivo, const QString& pasta, const QString& parte)
{
    return testsupport::trabalhar_como_terminal(arquivo, [&] {
        // The removing side waits until both terminals reach "lido", deletes the order, then meets
        // the saver again at "feito". The saver's transaction therefore starts only after the
        // delete has happened.
        if (parte == u"remover"_s) {
            testsupport::Barreira(pasta + u"/lido"_s, 2).esperar();
            const bool removida = Cls_OP().Delete_OP(kOrdem, {});
            testsupport::Barreira(pasta + u"/feito"_s, 2).esperar();
            std::fputs(removida ? "removida" : "mantida", stdout);
            return;
        }
        // Wraps the global connection so the saver's transaction start passes between the same two
        // barriers. This makes the delete happen after the programming was built but before the
        // save's level begins.
        mod_Coletor::gobjConexao
            = std::make_unique<testsupport::InicioEntreDuasBarreiras>(std::move(mod_Coletor::gobjConexao), pasta);
        QString chave;
        QString recusa;
        try {
            // A missing order raises rather than refuses, so the parent expects the error
            // description on this side, not "recusou".
            std::fputs(KYXSave(programacao(6, 10), chave, recusa) ? "gravou" : "recusou", stdout);
        } catch (const platform::Error& e) {
            std::fputs(e.description().toUtf8().constData(), stdout);
        }
    });
}

// A terminal's part in the race: maximum 10 given before anyone saves, then 6 saved.
int terminal(const QString& arquivo)
{
    // A "file|folder|part" argument selects the removal race. A bare file path selects the
    // four-terminal race.
    const QStringList partes = arquivo.split(u'|');
    if (partes.size() == 3)
        return terminal_da_remocao(partes.at(0), partes.at(1), partes.at(2));
    return testsupport::trabalhar_como_terminal(arquivo, [&] {
        Programacao p = programacao(6, 10);
        // All four processes build their programming (maximum 10, nothing programmed yet) before
        // any of them saves. Each one therefore holds the same stale maximum when it reaches
        // KYXSave.
        testsupport::Barreira(arquivo + u".barreira"_s, 4).esperar();
        QString chave;
        QString recusa;
        // The success text ends in a newline and a refusal does not. After the first save of 6,
        // each other terminal is refused because 10 - 6 = 4 is still free and 6 > 4.
        if (KYXSave(p, chave, recusa))
            std::fputs("gravou\n", stdout);
        else
            std::fputs(recusa.toUtf8().constData(), stdout);
    });
}

} // namespace

// Each test runs on a fresh shared database seeded by the fixture. The fixture includes kOrdem,
// whose save yields three allocation rows, M1 to M3.
class TestProgramacaoLote : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    platform::db::Connection& c() { return db->connection(); }
    // Returns the first field of the first row as an int, so it suits single COUNT queries.
    int contar(const QString& sql) { return c().execute(sql).fields(0).toInt(); }
    // Everything a save may write, as one text.
    QString fotografia()
    {
        // Joins three counts with '|': batches, allocation rows, and flow reports attached to some
        // batch. "0|0|0" therefore means a save wrote nothing anywhere.
        return db->raw_text(u"SELECT (SELECT COUNT(*) FROM Production_Order_Moviment) || '|' || "
                            u"(SELECT COUNT(*) FROM Production_Order_Moviment_History) || '|' || "
                            u"(SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_prom_fkey IS NOT NULL)"_s);
    }

private slots:
    // Brazilian Portuguese gives a decimal comma and dot thousands grouping. The expected texts
    // depend on it, such as "10,000" and "1.234,5678".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(c());
    }
    void cleanup()
    {
        // gsDatabase_Name is global and some tests set it to "QX". Clearing it keeps the next test
        // from attaching sheets or reading QX lots.
        db.reset();
        mod_Coletor::gsDatabase_Name.clear();
    }

    void migration_defaults()
    {
        // Only the key and the kind are given, so the four flag columns must come from their
        // defaults. Concatenated they read "0000".
        executar(c(), u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo) VALUES ('X1', 'E')"_s);
        QCOMPARE(db->raw_text(u"SELECT moty_stat || moty_gera_nota || moty_transf_almx || moty_transf_picking "
                              u"FROM Moviment_Type WHERE moty_pkey = 'X1'"_s),
                 u"0000"_s);
    }

    void material_figures_data()
    {
        QTest::addColumn<double>("estrutura");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<double>("livre_mp"); // free + reserved in the order's MP warehouse
        QTest::addColumn<double>("outro_almx");
        QTest::addColumn<double>("requerido"); // what batches of orders whose WIP is MP01 still need
        QTest::addColumn<bool>("servico");
        QTest::addColumn<QString>("figuras");
        // Need is structure × quantity = 1 × 10 = 10. Free is 3 + 1 reserved in MP01 = 4, and
        // OUTRO's 50 is ignored because the order has an MP warehouse. Insufficiency is 10 - 4 =
        // 6, and 4 / 10 gives 40%.
        QTest::newRow("need 10, free 4") << 1.0 << 10.0 << 4.0 << 50.0 << 0.0 << false
                                         << u"10,000|4,000|6,000|40,00%"_s;
        QTest::newRow("free 12") << 1.0 << 10.0 << 12.0 << 0.0 << 0.0 << false << u"10,000|12,000|0,000|100,00%"_s;
        // The other order still has 1 unit to make at 5 each, so free is 0 - 5 = -5. Insufficiency
        // is 10 - (-5) = 15, and the ratio is -5 / 10 = -50%.
        QTest::newRow("free -5") << 1.0 << 10.0 << 0.0 << 0.0 << 5.0 << false << u"10,000|-5,000|15,000|-50,00%"_s;
        // With a need of 0 there is no ratio to take: free -5 shows 0% here, while free 0 in the
        // next row shows 100%.
        QTest::newRow("need 0, free -5") << 1.0 << 0.0 << 0.0 << 0.0 << 5.0 << false << u"0,000|-5,000|5,000|0,00%"_s;
        QTest::newRow("need 0, free 0") << 1.0 << 0.0 << 0.0 << 0.0 << 0.0 << false << u"0,000|0,000|0,000|100,00%"_s;
        QTest::newRow("service, whatever its stock")
            << 1.0 << 10.0 << 3.0 << 0.0 << 5.0 << true << u"10,000|0,000|0,000|100,00%"_s;
        QTest::newRow("structure 2, quantity 2.567 to the thousandth")
            << 2.0 << 2.567 << 100.0 << 0.0 << 0.0 << false << u"5,134|100,000|0,000|100,00%"_s;
        // The quantity is cut to thousandths before multiplying: 2 × 2.567 = 5.134. Rounding
        // 2.5678 up would have given 5.136.
        QTest::newRow("structure 2, quantity 2.5678 cut to 2.567")
            << 2.0 << 2.5678 << 100.0 << 0.0 << 0.0 << false << u"5,134|100,000|0,000|100,00%"_s;
        // 0.12345678 × 10000 = 1234.5678, shown with four decimals and grouped thousands, while
        // free stays at three decimals.
        QTest::newRow("eight decimals, thousands grouped")
            << 0.12345678 << 10000.0 << 2000.0 << 0.0 << 0.0 << false << u"1.234,5678|2.000,000|0,000|100,00%"_s;
    }
    void material_figures()
    {
        QFETCH(double, estrutura);
        QFETCH(double, qtde);
        QFETCH(double, livre_mp);
        QFETCH(double, outro_almx);
        QFETCH(double, requerido);
        QFETCH(bool, servico);
        QFETCH(QString, figuras);
        material(c(), u"P1"_s, servico);
        const QString op = u"{B0000000-0000-4000-8000-000000000010}"_s;
        ordem(c(), op, u"0000000010"_s, 10);
        item(c(), op, u"P1"_s, estrutura);
        // The free figure is split into free (livre_mp - 1) plus 1 reserved. For livre_mp 0 that
        // is -1 and 1, which still sum to 0.
        estoque(c(), u"P1"_s, u"MP01"_s, livre_mp - 1, 1);
        estoque(c(), u"P1"_s, u"OUTRO"_s, outro_almx, 0);
        // Another order working from MP01 still to make 1 of 3 programmed units.
        ordem(c(), kOutra, u"0000000011"_s, 3, u"PX"_s, u"S01"_s, u"MP01"_s, u"MP01"_s);
        item(c(), kOutra, u"P1"_s, requerido);
        lote(c(), kOutra, 3, 2);

        const QList<Material> lista = Create_MP_List(op, qtde);
        QCOMPARE(lista.size(), 1);
        const Material& m = lista.first();
        QCOMPARE(texto_quantidade(m.Saldo_Necessario) + u'|' + texto_quantidade(m.Fisico_Alocado) + u'|'
                     + texto_quantidade(m.Insuficiencia) + u'|' + texto_atende(m.Atende),
                 figuras);
        QCOMPARE(m.Codigo + u'|' + m.Descricao + u'|' + m.UN + u'|' + m.poit_prod_fkey, u"P1|DESC P1|PC|P1"_s);
        QCOMPARE(m.prod_service, servico);
    }

    // Without a raw-material warehouse every warehouse's stock and every order's need count.
    void material_without_warehouse()
    {
        material(c(), u"P1"_s);
        const QString op = u"{B0000000-0000-4000-8000-000000000010}"_s;
        // A null QString variant stores NULL as the order's raw-material warehouse.
        ordem(c(), op, u"0000000010"_s, 10, u"PA1"_s, u"S01"_s, QVariant(QMetaType(QMetaType::QString)));
        item(c(), op, u"P1"_s, 1);
        estoque(c(), u"P1"_s, u"MP01"_s, 3, 1);
        estoque(c(), u"P1"_s, u"OUTRO"_s, 6, 0);
        ordem(c(), kOutra, u"0000000011"_s, 3, u"PX"_s, u"S01"_s, u"A"_s, u"B"_s);
        item(c(), kOutra, u"P1"_s, 2);
        lote(c(), kOutra, 3, 2);
        const QList<Material> lista = Create_MP_List(op, 10);
        QCOMPARE(lista.size(), 1);
        QCOMPARE(lista.first().Fisico_Alocado, 8.0);
    }

    void sequence_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("texto");
        // Batches of 10 and 15 already cover units 1 to 25, so 5 more are units 26 to 30 of the
        // order's 50.
        QTest::newRow("alone, batches of 10 and 15") << u"sozinha"_s << 5.0 << u"26-30/50"_s;
        // After a batch of 10, a quantity of 0 starts at 11 and ends at 10, and the text is kept
        // as it falls out.
        QTest::newRow("quantity 0") << u"zero"_s << 0.0 << u"11-10/50"_s;
        QTest::newRow("fraction in the terminal's locale") << u"sozinha"_s << 2.5 << u"26-27,5/50"_s;
        // The sibling's 30 and the order's 20 make 50 in total, and the sibling's batch of 30
        // comes first, so the order's 10 are units 31 to 40.
        QTest::newRow("sibling of one sale-order item") << u"irma"_s << 10.0 << u"31-40/50"_s;
        // Dropped siblings leave only the order's own 20, so its 10 are units 1 to 10 of 20.
        QTest::newRow("sibling made by a rework disposition left out") << u"retrabalho"_s << 10.0 << u"1-10/20"_s;
        QTest::newRow("a rework sequence does not leave it out") << u"sequencia"_s << 10.0 << u"31-40/50"_s;
        QTest::newRow("the order itself counts when a disposition made it") << u"propria"_s << 10.0 << u"31-40/50"_s;
        QTest::newRow("another product left out") << u"produto"_s << 10.0 << u"1-10/20"_s;
        QTest::newRow("another parent order left out") << u"pai"_s << 10.0 << u"1-10/20"_s;
        QTest::newRow("same parent, no item") << u"mesmo_pai"_s << 10.0 << u"31-40/50"_s;
    }
    void sequence()
    {
        QFETCH(QString, caso);
        QFETCH(double, qtde);
        QFETCH(QString, texto);
        const QString op = u"{B0000000-0000-4000-8000-000000000020}"_s;
        const QString irma = u"{B0000000-0000-4000-8000-000000000021}"_s;
        const QVariant nulo(QMetaType(QMetaType::QString));
        // A dependency row ties an order to a sale-order item (seli) or to a parent order. A NULL
        // in either column means no such tie.
        auto dependencia = [&](const QString& de, const QVariant& seli, const QVariant& pai) {
            executar(c(),
                     u"INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_seli_fkey, "
                     u"podp_dep_pror_fkey) VALUES (NEWID(), ?, ?, ?)"_s,
                     { de, seli, pai });
        };
        auto disposicao = [&](const QString& de, const QVariant& sequencia) {
            executar(c(),
                     u"INSERT INTO RQD_Disposicao (rqdd_pkey, rqdd_pror_fkey, rqdd_sequencia_retrabalho) "
                     u"VALUES (NEWID(), ?, ?)"_s,
                     { de, sequencia });
        };
        if (caso == u"sozinha"_s || caso == u"zero"_s) {
            ordem(c(), op, u"0000000020"_s, 50);
            lote(c(), op, 10);
            if (caso == u"sozinha"_s)
                lote(c(), op, 15);
        } else {
            // Only the "produto" case gives the sibling another product. In every other case both
            // orders make PA1.
            ordem(c(), irma, u"0000000021"_s, 30, caso == u"produto"_s ? u"PB"_s : u"PA1"_s);
            ordem(c(), op, u"0000000020"_s, 20);
            lote(c(), irma, 30);
            const bool por_pai = caso == u"mesmo_pai"_s;
            // Both orders share kItem with no parent, except in "mesmo_pai", where both share kPai
            // with no item. In "pai" only the sibling also names kPai, which is enough to drop it.
            dependencia(op, por_pai ? nulo : QVariant(kItem), por_pai ? QVariant(kPai) : nulo);
            dependencia(irma, por_pai ? nulo : QVariant(kItem), caso == u"pai"_s || por_pai ? QVariant(kPai) : nulo);
            // A disposition with no rework sequence drops the sibling. One with sequence 1 does
            // not, and one on the order itself does not drop the order.
            if (caso == u"retrabalho"_s)
                disposicao(irma, nulo);
            if (caso == u"sequencia"_s)
                disposicao(irma, 1);
            if (caso == u"propria"_s)
                disposicao(op, nulo);
        }
        QCOMPARE(Calcular_Sequencia(op, qtde), texto);
    }

    void transfer_types_data()
    {
        QTest::addColumn<QString>("picking");
        QTest::addColumn<QString>("entradas");
        QTest::addColumn<QString>("saidas");
        QTest::newRow("between warehouses") << u"0"_s << u"E01 - TIPO E01"_s << u"S01 - TIPO S01"_s;
        QTest::newRow("by picking") << u"1"_s << u"EP - TIPO EP"_s << u"SP - TIPO SP"_s;
    }
    void transfer_types()
    {
        QFETCH(QString, picking);
        QFETCH(QString, entradas);
        QFETCH(QString, saidas);
        // The ERP_WIP_PICKING setting switches the offered types: "0" offers the
        // warehouse-transfer types E01 and S01, and "1" offers the picking types EP and SP.
        executar(c(), u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_WIP_PICKING', ?)"_s, { picking });
        tipo(c(), u"EP"_s, u"E"_s, false, true);
        tipo(c(), u"SP"_s, u"S"_s, false, true);
        // EN, ES, EM and XX each miss one condition, so neither list ever shows them whatever the
        // setting.
        tipo(c(), u"EN"_s, u"E"_s, true, false, true, 0, true); // issues a document
        tipo(c(), u"ES"_s, u"E"_s, true, true, true, 1); // status not offered
        tipo(c(), u"EM"_s, u"E"_s, true, true, false); // moves no stock
        tipo(c(), u"XX"_s, u"C"_s, true, true); // neither entry nor exit
        const Tipos_Transferencia tipos = Tipos_Movimento();
        auto textos = [](const QList<Tipo_Movimento>& l) {
            QStringList t;
            for (const Tipo_Movimento& m : l)
                t << m.Texto;
            return t.join(u';');
        };
        QCOMPARE(textos(tipos.Entrada), entradas);
        QCOMPARE(textos(tipos.Saida), saidas);
        // The key is the text before the first space of "key - description", so EP or E01.
        QCOMPARE(tipos.Entrada.first().Chave, entradas.left(entradas.indexOf(u' ')));
    }

    void checks_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<double>("maximo");
        QTest::addColumn<bool>("tipos");
        QTest::addColumn<QString>("recusa");
        const QString t = u"Preencha o campo TIPO corretamente primeiro."_s;
        const QString m = u"A quantidade programada não pode superar o saldo pendente de programação desta OP (Saldo "
                          u"Atual Pendente de Programação: "_s;
        const QString s
            = u"Selecione os tipos movimentos utilizados nas transferências entre almoxarifados primeiro."_s;
        // The type check runs first, so type 0 is refused for the type even though 99 is above the
        // maximum.
        QTest::newRow("no type comes first") << 0 << 99.0 << 10.0 << false << t;
        // The maximum check runs before the movement-type check, so 10.5 over 10 is refused for
        // the maximum even though no exit type is chosen.
        QTest::newRow("maximum before movement types") << 1 << 10.5 << 10.0 << false << m + u"10)."_s;
        QTest::newRow("maximum never set refuses 0.01") << 2 << 0.01 << 0.0 << true << m + u"0)."_s;
        QTest::newRow("maximum never set takes 0") << 1 << 0.0 << 0.0 << true << QString();
        QTest::newRow("equal to the maximum") << 1 << 10.0 << 10.0 << true << QString();
        // Quantities are kept to three decimals: 10.004 stays 10.004 and exceeds 10, while 10.0004
        // becomes 10.000 and passes.
        QTest::newRow("10.004 stores more than 10") << 1 << 10.004 << 10.0 << true << m + u"10)."_s;
        QTest::newRow("10.0004 stores 10") << 1 << 10.0004 << 10.0 << true << QString();
        // The remaining maximum is written in the locale and without trailing zeros, giving "2,5".
        QTest::newRow("fractional maximum shown") << 1 << 3.0 << 2.5 << true << m + u"2,5)."_s;
        QTest::newRow("movement types missing") << 1 << 1.0 << 10.0 << false << s;
    }
    void checks()
    {
        QFETCH(int, tipo);
        QFETCH(double, qtde);
        QFETCH(double, maximo);
        QFETCH(bool, tipos);
        QFETCH(QString, recusa);
        Programacao p = programacao(qtde, maximo);
        p.Tipo = tipo;
        if (!tipos)
            p.Saida.clear();
        QCOMPARE(Recusa_Salvar(p), recusa);
    }

    // The batch row's columns and one allocation row per material, services included, with
    // the need of the quantity with its three decimals and the order's valuation code.
    void save_writes_batch_and_allocations()
    {
        // Fixes the database clock so the registration date in the row is known.
        platform::db::Clock::set_fixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
        QString chave;
        QString recusa;
        QVERIFY(KYXSave(programacao(6.129, 10), chave, recusa));
        QVERIFY(recusa.isEmpty());
        QVERIFY(!chave.isEmpty());
        // The memo and lot are stored trimmed, and the sequence keeps the given text trimmed
        // rather than recomputing it for 6.129. The user key is 0000000000 and the average-cost
        // flag is 1.
        QCOMPARE(
            db->raw_text(u"SELECT prom_pror_fkey || '|' || prom_regi_date || '|' || prom_prev_date || '|' || "
                         u"prom_start_date || '|' || prom_qty || '|' || prom_qty_produzido || '|' || "
                         u"prom_qty_sequencia || '|' || prom_cuse_fkey || '|' || prom_memo || '|' || prom_tipo "
                         u"|| '|' || prom_entrada_almx_moty_fkey || '|' || prom_saida_almx_moty_fkey || '|' || "
                         u"prom_baseado_custo_medio || '|' || prom_lote_previsto FROM Production_Order_Moviment"_s),
            kOrdem
                + u"|2026-12-14 09:00:00|2026-12-18 17:00:00|2026-12-14 07:30:00|6.129|0|1-6/50|"
                  u"0000000000|Cuidado: aço 'inox'|1|E01|S01|1|L-77"_s);
        QCOMPARE(c().execute(u"SELECT prom_pkey FROM Production_Order_Moviment"_s).fields(0).toString(), chave);
        // Each row's allocation is the material's need for 6.129, and M1's 12.258 is twice 6.129.
        // Used and deviation start at 0, the kardex and transfer keys are NULL, and valuation is
        // 'M'. Each key is a 38-character braced GUID. The ON 1 = 1 join is valid only while one
        // batch exists.
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(prhy_prod_fkey || '|' || prhy_saldo_alocado || '|' || "
                              u"prhy_saldo_utilizado || '|' || prhy_saldo_desvio || '|' || "
                              u"IFNULL(prhy_baixa_kard_fkey, 'NULL') || '|' || IFNULL(prhy_chave_trans_almx, 'NULL') "
                              u"|| '|' || prhy_tipo_valorizacao || '|' || (prhy_poit_fkey = poit_pkey) || '|' || "
                              u"(prhy_prom_fkey = prom_pkey) || '|' || length(prhy_pkey), ';') "
                              u"FROM (SELECT * FROM Production_Order_Moviment_History "
                              u"JOIN Production_Order_Moviment ON 1 = 1 "
                              u"JOIN Production_Order_Moviment_Itens ON prhy_poit_fkey = poit_pkey "
                              u"ORDER BY prhy_prod_fkey)"_s),
                 u"M1|12.258|0|0|NULL|NULL|M|1|1|38;M2|3.064|0|0|NULL|NULL|M|1|1|38;M3|6.129|0|0|NULL|NULL|M|1|1|38"_s);
    }

    void allocations_follow_the_orders_exit_type_data()
    {
        QTest::addColumn<QVariant>("saida");
        QTest::addColumn<int>("alocacoes");
        // Allocation rows follow the order's stored exit type. Only a known type that moves stock
        // gives the three rows; SN, NULL and an unknown key give none.
        QTest::newRow("moves stock") << QVariant(u"S01"_s) << 3;
        QTest::newRow("moves no stock") << QVariant(u"SN"_s) << 0;
        QTest::newRow("no exit type") << QVariant(QMetaType(QMetaType::QString)) << 0;
        QTest::newRow("unknown exit type") << QVariant(u"ZZ"_s) << 0;
    }
    void allocations_follow_the_orders_exit_type()
    {
        QFETCH(QVariant, saida);
        QFETCH(int, alocacoes);
        tipo(c(), u"SN"_s, u"S"_s, true, false, false);
        executar(c(), u"UPDATE Production_Order SET pror_saida_moty_fkey = ?"_s, { saida });
        Programacao p = programacao(1, 10);
        // SN moves no stock, yet the "moves stock" row still gets 3 rows, which shows the
        // programming's own exit is not consulted.
        p.Saida = u"SN"_s; // the exit type chosen plays no part
        QString chave;
        QString recusa;
        QVERIFY(KYXSave(p, chave, recusa));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment"_s), 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_History"_s), alocacoes);
    }

    // Items already in a batch are no material of the list: no allocation rows.
    void no_items_outside_batches()
    {
        // Every item is given some batch key, so none is free for a new batch.
        executar(c(), u"UPDATE Production_Order_Moviment_Itens SET poit_prom_fkey = NEWID()"_s);
        QVERIFY(Create_MP_List(kOrdem, 5).isEmpty());
        QString chave;
        QString recusa;
        QVERIFY(KYXSave(programacao(5, 10), chave, recusa));
        // The batch row is still written, but with no materials there are no allocations or
        // attachments.
        QCOMPARE(fotografia(), u"1|0|0"_s);
    }

    void save_refuses_blank_and_unknown_order()
    {
        // A blank key and an unknown key both raise with source frmOP_Moviment.KYXSave() instead
        // of returning a refusal.
        for (const QString& chave_op : { QString(), u"{B0000000-0000-4000-8000-00000000AAAA}"_s }) {
            Programacao p = programacao(1, 10);
            p.Pror_Pkey = chave_op;
            QString chave;
            QString recusa;
            try {
                KYXSave(p, chave, recusa);
                QFAIL("saved");
            } catch (const platform::Error& e) {
                QCOMPARE(e.source(), u"frmOP_Moviment.KYXSave()"_s);
                QCOMPARE(e.description(),
                         chave_op.isEmpty() ? u"Chave da OP não especificada"_s
                                            : u"Ordem de Produção não encontrada."_s);
            }
        }
        QCOMPARE(fotografia(), u"0|0|0"_s);
    }

    // Batches saved since the maximum was given lower it; the save refuses what no longer fits.
    void later_batches_lower_the_maximum()
    {
        const Programacao p = programacao(6, 10);
        // Added after the maximum was read, so the save sees 6 more programmed: 10 - 6 = 4 free,
        // and the batch of 6 is refused.
        lote(c(), kOrdem, 6);
        QString chave;
        QString recusa;
        QVERIFY(!KYXSave(p, chave, recusa));
        QVERIFY(chave.isEmpty());
        QVERIFY2(recusa.endsWith(u"Pendente de Programação: 4)."_s), qPrintable(recusa));
        QCOMPARE(fotografia(), u"1|0|0"_s);
        // A programming built now reads the new total, and 4 against a maximum of 4 is accepted.
        QVERIFY(KYXSave(programacao(4, 4), chave, recusa));
    }

    // A failure at any statement of a save (three materials, the sheet attach of "QX") leaves
    // everything as it was, and the next statement count saves it whole.
    void failure_at_each_statement()
    {
        // "QX" makes the save also attach the order's loose sheet, adding one more write to fail
        // at.
        mod_Coletor::gsDatabase_Name = u"QX"_s;
        folha(c(), u"X000000001"_s, kOrdem);
        int falhas = 0;
        // The loop fails the n-th statement, then n + 1, until a save completes. Each failed
        // attempt must roll back fully and leave no transaction level open. The bound of 60 only
        // ends the loop.
        for (int n = 1; n < 60; ++n) {
            db->fail_statement(n);
            QString chave;
            QString recusa;
            try {
                QVERIFY(KYXSave(programacao(2, 10), chave, recusa));
                break;
            } catch (const platform::Error&) {
                ++falhas;
                QCOMPARE(fotografia(), u"0|0|0"_s);
                QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
            }
        }
        // At least six distinct failure points must have been hit before success.
        QVERIFY2(falhas >= 6, qPrintable(QString::number(falhas)));
        // One batch, three allocation rows and the one sheet now attached.
        QCOMPARE(fotografia(), u"1|3|1"_s);
    }

    // Inside a caller's transaction a failed save dooms it: the caller's commit raises.
    void failure_inside_a_callers_transaction()
    {
        const Programacao p = programacao(2, 10);
        // The 13th: the caller's update, then the order, its items and the list of two stocked
        // materials read in the save's level, before the batch's insert.
        db->fail_statement(13);
        // Opens the caller's transaction level around the save.
        mod_Coletor::NivelTransacao chamador;
        executar(c(), u"UPDATE Production_Order SET pror_memo = 'do chamador'"_s);
        QString chave;
        QString recusa;
        try {
            KYXSave(p, chave, recusa);
            QFAIL("saved");
        } catch (const platform::Error& e) {
            // The injected failure reports its statement number, 13, in the description.
            QVERIFY2(e.description().contains(u"13"_s), qPrintable(e.description()));
        }
        // The save's own rollback cannot undo the caller's level. The failure marks it so that the
        // caller's commit raises instead of keeping the caller's update.
        QVERIFY_THROWS_EXCEPTION(platform::Error, chamador.commit());
    }

    void qx_lots_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<bool>("com_barra_1");
        QTest::addColumn<QString>("lotes");
        QTest::addColumn<int>("anexadas");
        // Lots come only from entry rows of the order's batches: "L1 " counts as L1, L3 is an
        // exit, and L4 belongs to another batch. The expected list is empty without an order
        // numbered "00000123/1" or when the name is not exactly "QX".
        QTest::newRow("QX with the /1 order") << u"QX"_s << true << u"L1;L2"_s << 1;
        QTest::newRow("QX without the /1 order") << u"QX"_s << false << QString() << 1;
        QTest::newRow("qx in lower case") << u"qx"_s << true << QString() << 0;
    }
    void qx_lots()
    {
        QFETCH(QString, banco);
        QFETCH(bool, com_barra_1);
        QFETCH(QString, lotes);
        QFETCH(int, anexadas);
        mod_Coletor::gsDatabase_Name = banco;
        if (com_barra_1)
            ordem(c(), kOutra, u"00000123/1"_s, 5);
        const QString lote_da_op = u"{C0000000-0000-4000-8000-000000000001}"_s;
        executar(c(), u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty) VALUES (?, ?, 1)"_s,
                 { lote_da_op, kOrdem });
        auto kardex_lote = [&](const QString& numero, const QString& klot_tipo, const QVariant& prom) {
            executar(c(),
                     u"INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_tipo, "
                     u"klot_prom_fkey) VALUES (NEWID(), 'PA1', ?, ?, ?)"_s,
                     { numero, klot_tipo, prom });
        };
        kardex_lote(u"L1 "_s, u"E"_s, lote_da_op);
        kardex_lote(u"L1"_s, u"E"_s, lote_da_op);
        kardex_lote(u"L2"_s, u"E"_s, lote_da_op);
        kardex_lote(u"L3"_s, u"S"_s, lote_da_op);
        kardex_lote(u"L4"_s, u"E"_s, u"{C0000000-0000-4000-8000-000000000099}"_s);
        QStringList achados = Lotes_QX(kOrdem);
        achados.removeDuplicates();
        achados.sort();
        QCOMPARE(achados.join(u';'), lotes);

        // X000000001 has no batch and X000000002 already belongs to the earlier batch. A "QX" save
        // attaches only the loose one, and that does not depend on the /1 order.
        folha(c(), u"X000000001"_s, kOrdem);
        folha(c(), u"X000000002"_s, kOrdem, lote_da_op);
        QString chave;
        QString recusa;
        QVERIFY(KYXSave(programacao(1, 10), chave, recusa));
        QCOMPARE(c().execute(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_prom_fkey = ?"_s, nullptr, { chave })
                     .fields(0)
                     .toInt(),
                 anexadas);
        // Either the loose sheet was attached and no sheet is left without a batch, or it stays
        // the single loose one.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_prom_fkey IS NULL"_s), 1 - anexadas);
    }

    void memo_copy_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<bool>("copiou");
        QTest::addColumn<QString>("resultado"); // the new memo, or the message
        // The answer 123 finds the order with memo "  B  ". The trimmed memo is appended after the
        // current text on a new CRLF line, prefixed "OBS OP 123: ".
        QTest::newRow("123 finds 0000000123") << u"123"_s << u"A"_s << true << u"A\r\nOBS OP 123: B"_s;
        // A blank current memo gets no leading line break.
        QTest::newRow("empty memo field") << u"123"_s << u"  "_s << true << u"OBS OP 123: B"_s;
        // A blank answer returns false with no message.
        QTest::newRow("blank answer") << u"  "_s << u"A"_s << false << QString();
        QTest::newRow("no such order") << u"999"_s << u"A"_s << false << u"Ordem de Produção não encontrada."_s;
        // The whole answer is matched as one value, so it finds no order.
        QTest::newRow("apostrophe is only a value")
            << u"1' OR '1'='1"_s << u"A"_s << false << u"Ordem de Produção não encontrada."_s;
        QTest::newRow("memo NULL") << u"124"_s << u"A"_s << false
                                   << u"A Ordem de Produção informada não possui observação disponível."_s;
        QTest::newRow("memo blank") << u"125"_s << u"A"_s << false
                                    << u"A Ordem de Produção informada não possui observação disponível."_s;
    }
    void memo_copy()
    {
        QFETCH(QString, resposta);
        QFETCH(QString, atual);
        QFETCH(bool, copiou);
        QFETCH(QString, resultado);
        // Runs before kOutra and kTerceira exist, so only the planted orders get "  B  ". kOutra
        // keeps a NULL memo and kTerceira is set to blanks.
        executar(c(), u"UPDATE Production_Order SET pror_memo = '  B  '"_s);
        ordem(c(), kOutra, u"0000000124"_s, 1);
        ordem(c(), kTerceira, u"0000000125"_s, 1);
        executar(c(), u"UPDATE Production_Order SET pror_memo = '   ' WHERE pror_pkey = ?"_s, { kTerceira });
        QString novo;
        QString mensagem;
        QCOMPARE(Copiar_Observacao(resposta, atual, novo, mensagem), copiou);
        QCOMPARE(copiou ? novo : mensagem, resultado);
    }

    void use_without_showing()
    {
        // Without the screen, both the start and forecast dates come from the workstation clock,
        // so both read the fixed instant.
        platform::db::WorkstationClock::set_fixed(kInicio);
        const QString chave = Programar_Sem_Exibir(kOrdem, 2.5, u"L9"_s);
        // Here the sequence is computed, not given: the first 2.5 units of 50 in the locale,
        // "1-2,5/50". The type defaults to 1 and the lot passed in is stored.
        QCOMPARE(db->raw_text(u"SELECT prom_pkey || '|' || prom_qty || '|' || prom_tipo || '|' || prom_qty_sequencia "
                              u"|| '|' || prom_lote_previsto || '|' || prom_start_date || '|' || prom_prev_date "
                              u"FROM Production_Order_Moviment"_s),
                 chave + u"|2.5|1|1-2,5/50|L9|2026-12-14 07:30:00|2026-12-14 07:30:00"_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_History"_s), 3);
        // The workstation clock is reset so later tests see the real time.
        platform::db::WorkstationClock::reset();
    }

    // Two qualifying exit types: none is preselected, and the save raises with its refusal.
    void use_without_showing_refuses_two_exit_types()
    {
        // With a second qualifying exit type, no single exit type can be preselected, so the
        // save's movement-type check refuses. That refusal surfaces as a raised error.
        tipo(c(), u"S02"_s, u"S"_s);
        try {
            Programar_Sem_Exibir(kOrdem, 1, {});
            QFAIL("saved");
        } catch (const platform::Error& e) {
            QCOMPARE(e.description(),
                     u"Selecione os tipos movimentos utilizados nas transferências entre almoxarifados primeiro."_s);
        }
        QCOMPARE(fotografia(), u"0|0|0"_s);
    }

    void quantity_no_goods_can_have_data()
    {
        QTest::addColumn<double>("qtde");
        for (const auto& h : quantidades_hostis)
            QTest::newRow(h.nome) << h.valor;
        // -0.001 is still below 0 after cutting to thousandths, unlike -0.0005.
        QTest::newRow("-5") << -5.0;
        QTest::newRow("-0,001") << -0.001;
    }

    // No batch of a quantity no goods can have, nor of one below 0 once cut to thousandths: the
    // checks, the save and the use without the screen refuse it with their own text, before
    // anything is read or written.
    void quantity_no_goods_can_have()
    {
        QFETCH(double, qtde);
        const QString texto = recusa_quantidade();
        QCOMPARE(Recusa_Salvar(programacao(qtde, qtde)), texto);
        // The old text must survive a refusal: the key is written only on success.
        QString chave = u"velha"_s;
        QString recusa;
        QVERIFY(!KYXSave(programacao(qtde, qtde), chave, recusa));
        QCOMPARE(recusa, texto);
        QCOMPARE(chave, u"velha"_s);
        try {
            Programar_Sem_Exibir(kOrdem, qtde, {});
            QFAIL("saved");
        } catch (const platform::Error& e) {
            QString recusa_botao;
            // Recusa_Da_Programacao recognises the raised error as a refusal and hands back the
            // same text the checks give.
            QVERIFY(Recusa_Da_Programacao(e, recusa_botao));
            QCOMPARE(recusa_botao, texto);
        }
        QCOMPARE(fotografia(), u"0|0|0"_s);
        // The refusal happens before any transaction level is opened.
        QVERIFY(!c().in_transaction());
    }

    void quantity_below_a_thousandth_is_zero_data()
    {
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("sem_exibir"); // the use without the screen's refusal, if any
        // Its maximum is the quantity itself, which the 0 the row stores is above.
        QTest::newRow("-0,0005") << -0.0005 << recusa_maximo(-0.0005);
        QTest::newRow("0") << 0.0 << QString();
    }

    // What the batch row cuts to 0 is a batch of 0, as 0 itself is, with allocation rows
    // needing 0: not refused as a negative quantity.
    void quantity_below_a_thousandth_is_zero()
    {
        QFETCH(double, qtde);
        QFETCH(QString, sem_exibir);
        // -0.0005 cut to thousandths is 0, which does not exceed a maximum of 0, so it passes like
        // 0 itself.
        QCOMPARE(Recusa_Salvar(programacao(qtde, 0)), QString());
        QString chave;
        QString recusa;
        QVERIFY(KYXSave(programacao(qtde, 0), chave, recusa));
        QVERIFY(recusa.isEmpty());
        QCOMPARE(db->raw_text(u"SELECT prom_qty FROM Production_Order_Moviment"_s), u"0"_s);
        // All three allocation rows are written, each needing 0.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) || '|' || SUM(prhy_saldo_alocado = 0) "
                              u"FROM Production_Order_Moviment_History"_s),
                 u"3|3"_s);
        QString recusa_botao;
        // Programar_Sem_Exibir takes the quantity itself as its maximum: for -0.0005 the stored 0
        // is above it and the save refuses, while for 0 it saves a second batch of 0.
        try {
            Programar_Sem_Exibir(kOrdem, qtde, {});
        } catch (const platform::Error& e) {
            QVERIFY(Recusa_Da_Programacao(e, recusa_botao));
        }
        QCOMPARE(recusa_botao, sem_exibir);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment WHERE prom_qty = 0"_s),
                 sem_exibir.isEmpty() ? 2 : 1);
    }

    void old_loader_reads_a_batch()
    {
        // The user description is padded so the read-back shows it trimmed.
        executar(c(),
                 u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_desc) VALUES ('0000000000', 'P', ' PADRAO ')"_s);
        QString chave;
        QString recusa;
        QVERIFY(KYXSave(programacao(3.5, 10), chave, recusa));
        // Ler_Programacao fills the read structure from the batch key and returns false for an
        // unknown or empty key.
        Programacao_Lida lida;
        QVERIFY(Ler_Programacao(chave, lida));
        QCOMPARE(lida.Usuario, u"PADRAO"_s);
        QCOMPARE(lida.Qtde, 3.5);
        QCOMPARE(lida.Tipo, 1);
        QCOMPARE(lida.Previsao, kPrevisao);
        QCOMPARE(lida.Memo, u"Cuidado: aço 'inox'"_s);
        QCOMPARE(lida.Lote, u"L-77"_s);
        QVERIFY(!Ler_Programacao(u"{C0000000-0000-4000-8000-0000000000AA}"_s, lida));
        QVERIFY(!Ler_Programacao(QString(), lida));
    }

    // Four terminals, each given the maximum 10 before any of them saves, each saving 6.
    void four_terminals_one_order()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        {
            auto conexao = database::create_database(arquivo);
            plantar(*conexao);
        }
        // Starts four processes with kTerminal set to the file path. esperar returns one text per
        // process that failed.
        testsupport::Terminais terminais(kTerminal, 4, [&](int) { return arquivo; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QStringList saidas = terminais.saidas();
        // Sorting puts the three refusals, which start with "A", before "gravou\n".
        saidas.sort();
        const QString recusa = recusa_maximo(4);
        QCOMPARE(saidas, (QStringList { recusa, recusa, recusa, u"gravou\n"_s }));
        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        // Only one batch and its three allocations reached the file despite four concurrent saves.
        QCOMPARE(conexao->execute(u"SELECT COUNT(*) FROM Production_Order_Moviment"_s).fields(0).toInt(), 1);
        QCOMPARE(conexao->execute(u"SELECT COUNT(*) FROM Production_Order_Moviment_History"_s).fields(0).toInt(), 3);
    }

    // The order removed by another terminal after the screen was filled, before the save's
    // level: the save finds it gone and writes no batch for it.
    void order_removed_before_the_save()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        {
            auto conexao = database::create_database(arquivo);
            plantar(*conexao);
        }
        const QStringList partes { u"salvar"_s, u"remover"_s };
        // Index 0 saves and index 1 removes. Each receives "file|folder|part", and the folder
        // holds their shared barrier files.
        testsupport::Terminais terminais(kTerminal, 2,
                                         [&](int i) { return arquivo + u'|' + pasta.path() + u'|' + partes[i]; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        // Outputs come back in process order: the saver reports the order missing, and the remover
        // reports it deleted.
        QCOMPARE(terminais.saidas(), (QStringList { u"Ordem de Produção não encontrada."_s, u"removida"_s }));
        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        // The order is gone and no batch or allocation was left behind for it.
        for (const QString& tabela :
             { u"Production_Order"_s, u"Production_Order_Moviment"_s, u"Production_Order_Moviment_History"_s })
            QCOMPARE(conexao->execute(u"SELECT COUNT(*) FROM "_s + tabela).fields(0).toInt(), 0);
    }

    // The look-ups of the list, the sequence and the lots read through indexes.
    void query_plans_use_indexes()
    {
        // Returns the query plan lines as one text, so each look-up can be checked for the index
        // it must use.
        auto plano = [&](const QString& sql) { return testsupport::query_plan(c(), sql).join(u'\n'); };
        // The lot look-up of Lotes_QX filters Kardex_Lote by batch and entry kind, so it must use
        // the index on those two columns.
        QVERIFY(plano(u"SELECT DISTINCT klot_lote_numero_fkey FROM Kardex_Lote INNER JOIN Production_Order_Moviment "
                      u"ON klot_prom_fkey = prom_pkey WHERE klot_tipo = 'E' AND prom_pror_fkey = 'x'"_s)
                    .contains(u"IX_Kardex_Lote_klot_prom_fkey_klot_tipo"_s));
        // The sibling look-up of the sequence matches on sale-order item with no parent, as the
        // sequence cases require.
        QVERIFY(plano(u"SELECT podp_pror_fkey FROM Production_Order_Dependency INNER JOIN Production_Order ON "
                      u"podp_pror_fkey = pror_pkey WHERE podp_pror_fkey <> 'a' AND pror_prod_fkey = 'b' AND "
                      u"podp_seli_fkey = 'c' AND podp_dep_pror_fkey IS NULL"_s)
                    .contains(u"IX_Production_Order_Dependency_podp_seli_fkey_podp_dep_pror_fkey"_s));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A non-empty value means this process was started by Terminais. It plays one terminal and
    // exits with that code instead of running the tests.
    const QString arquivo = qEnvironmentVariable(kTerminal);
    if (!arquivo.isEmpty())
        return terminal(arquivo);
    TestProgramacaoLote test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programacao_lote.moc"
