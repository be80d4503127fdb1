// The RQD record and its number, the scrap dispositions and the kind of disposition of an RQD.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/values.h"
#include "routing/Cls_RQD.h"
#include "routing/RQD_Registro.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/QuantidadesHostis.h"
#include "tests/support/Terminais.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Environment variable whose value, a database file path, makes main run this process as one of
// the terminals that record 50 RQDs, instead of running the test class.
constexpr const char* kGravador = "TST_RQD_GRAVADOR";
// Environment variable whose value, "file|barrier", makes main run this process as one of the two
// terminals recording against the same activity's pending.
constexpr const char* kPendente = "TST_RQD_PENDENTE";

// Every test pins the clock to this moment, so each drawn number starts with 131226 (its day,
// month and two-digit year) and each row's date is this second.
const QDateTime kAgora(QDate(2026, 12, 13), QTime(10, 15, 30));
const QString kEste = u"TERMINAL-01"_s;
// Key of the batch (Production_Order_Moviment row) that the RQDs come from; kOrdem is the
// programming that batch belongs to.
const QString kLote = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString kOrdem = u"{B0000000-0000-4000-8000-000000000001}"_s;
// Key of the appointment an RQD points to through Prmd_Pkey.
const QString kApontamento = u"{C0000000-0000-4000-8000-000000000001}"_s;

// The baseline inputs most tests alter: the motive's surrounding blanks let the record test see
// that they are trimmed, and area "7" is the id the row keeps.
rqd_registro::Entradas_RQD entradas()
{
    rqd_registro::Entradas_RQD e;
    e.sProd_Pkey = u"PA001"_s;
    e.dQtde = 2.5;
    e.sMotivo = u"  Trinca na solda  "_s;
    e.sNcon_Pkey = u"NC01"_s;
    e.sArea = u"7"_s;
    e.Prom_Pkey = kLote;
    e.empl_pkey = u"E001"_s;
    e.Prmd_Pkey = kApontamento;
    return e;
}

// Another terminal as the server meets it: just before our insert reaches the server it
// records the lot row, or an RQD with the number we drew, and the unique index refuses ours;
// or the server refuses our RQD for another reason.
class OutroTerminal final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;
    // One-shot: the first lot insert seen while it is set is preceded by the same product and
    // number with balance 3, and the flag is then cleared.
    bool lote = false;
    // How many of the coming RQD inserts find their drawn number already taken; each preempted
    // insert takes one off.
    int numeros = 0;
    // When set, every RQD insert fails as the server refusing the row with error 547, before any
    // number is preempted.
    bool outro_erro = false;
    // Counts every RQD insert attempt, refused or not, so tests can see how often the record
    // retried.
    int insercoes_rqd = 0;

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // The rival row reuses our first two parameters (product and lot number), so our insert
        // that follows meets an existing row for the same item.
        if (lote && sql.startsWith(u"INSERT INTO Lote "_s)) {
            lote = false;
            inner().execute(u"INSERT INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) VALUES (?, ?, 3)"_s, nullptr,
                            { params.value(0), params.value(1) });
        }
        if (sql.startsWith(u"INSERT INTO RQD "_s)) {
            ++insercoes_rqd;
            if (outro_erro)
                throw platform::Error(547, u"ODBC"_s, u"The INSERT statement conflicted with a CHECK constraint."_s);
            // The drawn number is found among the parameters by the day's prefix; a row with that
            // number is written first, so our insert then collides on it.
            if (numeros > 0) {
                --numeros;
                for (const QVariant& v : params)
                    if (v.toString().startsWith(u"131226"_s))
                        inner().execute(u"INSERT INTO RQD (rrqd_pkey, rrqd_regi_date, rrqd_docu_numb) "
                                        u"VALUES (NEWID(), '2026-12-13 10:00:00', ?)"_s,
                                        nullptr, { v });
            }
        }
        // Every statement, preempted or not, still goes on to the wrapped connection.
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

// One row of RQD_Disposicao; an invalid value is NULL.
struct Disposicao
{
    // Written to rqdd_pkey; left empty, kind() gives the row a new GUID instead.
    QString pkey;
    // Fiscal item, programming order, stock-exit warehouse and movement type, in the order kind()
    // writes them; a default QVariant goes in as NULL.
    QVariant fiot;
    QVariant pror;
    QVariant almx;
    QVariant moty;
    // Rework sequence; defaulted so most data rows can leave it out as NULL.
    QVariant sequencia = {};
};

// The helper's part: one terminal recording 50 RQDs on the file, at the same moment as another.
int gravar_no_arquivo(const QString& arquivo)
{
    // Whatever the lambda does runs as this helper terminal; the returned value becomes the
    // process's exit code through main.
    return testsupport::trabalhar_como_terminal(arquivo, [&] {
        platform::db::Clock::set_fixed(kAgora);
        // Each helper names itself by its process id, so the two terminals' reservations carry
        // different computer names.
        mod_Coletor::gsComp_Name = u"TERMINAL-%1"_s.arg(QCoreApplication::applicationPid());
        // Both start together, so that their draws meet.
        testsupport::esperar_largada(arquivo + u".largada"_s);
        // Two helpers of 50 each must together leave exactly the numbers 1 to 100 of the day,
        // which two_terminals_record_at_once checks.
        for (int i = 0; i < 50; ++i) {
            QString chave;
            // The result is ignored here; a record that failed shows up in the parent as a missing
            // number.
            rqd_registro::Gravar_RQD(entradas(), chave, false);
        }
    });
}

// An RQD of 3 on the finished product of activity X1, which shows 5 pending.
rqd_registro::Entradas_RQD no_produto_acabado(double qtde = 3)
{
    // Defaults to 3, so two terminals recording it against a pending of 5 cannot both pass.
    auto e = entradas();
    e.dQtde = qtde;
    e.bProduto_Acabado = true;
    e.sFlcr_Id = u"X1"_s;
    return e;
}

// Activity X1 of the batch (10 programmed): 4 pointed on it and 1 in RQD leave 5 pending.
// What must not count: another activity's units, an occurrence, a component's RQD, another
// batch's RQD.
void pendente_de_cinco(platform::db::Connection& c)
{
    // The batch programs 10 units under expected lot L-77.
    c.execute(u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_lote_previsto) "
              u"VALUES (?, ?, 10, 'L-77')"_s,
              nullptr, { kLote, kOrdem });
    // X3 belongs to another batch's key, so naming it must be refused as not of this programming.
    c.execute(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_prom_fkey, flcr_id, flcr_order) VALUES "
              u"(NEWID(), ?, 'X1', 1), (NEWID(), ?, 'X2', 2), (NEWID(), '{A0000000-0000-4000-8000-00000000FFFF}', "
              u"'X3', 1)"_s,
              nullptr, { kLote, kLote });
    // X1 gets 3.5 + 0.5 = 4 pointed; X2's 3 belongs to another activity and must not reduce X1's
    // pending.
    for (const auto& [id, qtde] : { std::pair { "X1", 3.5 }, { "X1", 0.5 }, { "X2", 3.0 } })
        c.execute(u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_id, prmd_qtde) "
                  u"VALUES (NEWID(), ?, ?, ?)"_s,
                  nullptr, { kLote, QString::fromLatin1(id), qtde });
    // Only the first row counts (1 unit): the second is an occurrence, the third a component, the
    // fourth another batch; so 10 - 4 - 1 = 5 pending.
    c.execute(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
              u"rrqd_registro_ocorrencia) VALUES (NEWID(), ?, 'PA001', 1, 0), (NEWID(), ?, 'PA001', 2, 1), "
              u"(NEWID(), ?, 'C050', 2, 0), (NEWID(), '{A0000000-0000-4000-8000-00000000FFFF}', 'PA001', 4, 0)"_s,
              nullptr, { kLote, kLote, kLote });
}

// The helper's part: one terminal recording an RQD of 3 on activity X1 once both terminals are
// at the begin of their transactions; it writes whether its RQD was recorded.
int gravar_com_pendente(const QString& parte)
{
    // p[0] is the database file, p[1] the barrier path.
    const QStringList p = parte.split(u'|');
    return testsupport::trabalhar_como_terminal(p.at(0), [&] {
        platform::db::Clock::set_fixed(kAgora);
        mod_Coletor::gsComp_Name = u"TERMINAL-%1"_s.arg(QCoreApplication::applicationPid());
        // Armed with a count of 2 and a stop only at the start, both terminals' connections stop
        // at the begin of their transaction until the other arrives, so both read the limit before
        // either writes.
        testsupport::conexao_na_barreira(p.at(1), 2, testsupport::Parada::SoInicio).armar();
        QString chave;
        // The parent collects these words from each helper's standard output and expects one of
        // each.
        std::fputs(rqd_registro::Gravar_RQD(no_produto_acabado(), chave, false) ? "gravado" : "recusado", stdout);
    });
}

} // namespace

// Lets QFETCH carry the disposition rows of kind_data.
Q_DECLARE_METATYPE(QList<Disposicao>)

class TestRQD : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    // Runs on the test database's own connection, not through any wrapper installed in
    // mod_Coletor::gobjConexao.
    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    int contar(const QString& sql, const QVariantList& params = {})
    {
        // Reads the first column of the result as an int; used for COUNT(*) queries.
        return db->connection().execute(sql, nullptr, params).fields(0).toInt();
    }
    // Seeds the batch kLote with 10 programmed units and the given expected lot, which may be
    // blank or NULL.
    void lote_previsto(const QVariant& lote)
    {
        exec(u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_lote_previsto) "
             u"VALUES (?, ?, 10, ?)"_s,
             { kLote, kOrdem, lote });
    }
    // "number" recorded at 10:00 today, or "number@yyyy-MM-dd hh:mm:ss".
    void numeros(const QStringList& gravados)
    {
        // The number and its date are split on '@'; without a date the row takes 10:00 of the
        // pinned day, so it counts toward that day.
        for (const QString& g : gravados) {
            const QStringList partes = g.split(u'@');
            exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_docu_numb, rrqd_regi_date) VALUES (NEWID(), ?, ?)"_s,
                 { partes[0], partes.value(1, u"2026-12-13 10:00:00"_s) });
        }
    }
    // An empty key means Gravar_RQD returned false; any exception it throws passes through to the
    // test.
    QString gravar(const rqd_registro::Entradas_RQD& e = entradas(), bool ocorrencia = false)
    {
        QString chave;
        if (!rqd_registro::Gravar_RQD(e, chave, ocorrencia))
            return {};
        return chave;
    }
    // The columns of one RQD after its key, in the order they are written; NULL as "NULL".
    QString rqd(const QString& chave)
    {
        // Index 9 of this list is rrqd_docu_numb, which the_server_holds_what_the_number_draw_read
        // reads by section.
        auto rs = db->connection().execute(
            u"SELECT rrqd_regi_date, rrqd_abertura_empl_fkey, rrqd_prod_fkey, rrqd_origem_fiit_fkey, "
            u"rrqd_origem_prom_fkey, rrqd_qtde, rrqd_lote_numero_fkey, rrqd_problema_detectado, rrqd_ncon_fkey, "
            u"rrqd_docu_numb, rrqd_arfab_id, rrqd_registro_ocorrencia, rrqd_prmd_fkey FROM RQD WHERE rrqd_pkey = ?"_s,
            nullptr, { chave });
        QStringList campos;
        for (int i = 0; i < rs.field_count(); ++i) {
            const QVariant v = rs.fields(i);
            // Dates keep their milliseconds, so the record test can see that the clock's .750 was
            // not written.
            campos << (v.isNull()                               ? u"NULL"_s
                           : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s)
                                                                : v.toString());
        }
        return campos.join(u'|');
    }
    QString lotes()
    {
        // Sorted by product, with a NULL expiry shown as NULL, so lot rows compare as one string.
        return db->raw_text(u"SELECT GROUP_CONCAT(lote_prod_fkey || '|' || lote_numero || '|' || lote_saldo || '|' || "
                            u"IFNULL(lote_validade, 'NULL'), ';') FROM (SELECT * FROM Lote ORDER BY lote_prod_fkey)"_s);
    }
    // Moves the global connection into a new wrapper of type Conexao and installs the wrapper as
    // the global; the reference is taken before the unique_ptr is moved, and the wrapper then
    // lives as long as the global keeps it.
    template <typename Conexao> Conexao& envolver()
    {
        auto conexao = std::make_unique<Conexao>(std::move(mod_Coletor::gobjConexao));
        Conexao& c = *conexao;
        mod_Coletor::gobjConexao = std::move(conexao);
        return c;
    }

private slots:
    void init()
    {
        // A fresh database per test; the pinned clock and this terminal's name match the
        // reservation rows the data use.
        db = std::make_unique<testsupport::SharedDatabase>();
        platform::db::Clock::set_fixed(kAgora);
        mod_Coletor::gsComp_Name = kEste;
    }
    void cleanup() { db.reset(); }

    // Each row gives RQD numbers already recorded, reservations as "table|code|computer", the
    // number to be drawn, and the reservations expected afterwards.
    void number_data()
    {
        QTest::addColumn<QStringList>("gravados");
        QTest::addColumn<QStringList>("reservas");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QStringList>("reservas_depois");
        // Numbers recorded the day before and the day after do not count toward the day, so the
        // first number is counter 1.
        QTest::newRow("first of the day; the days around it do not count")
            << QStringList { u"1212261@2026-12-12 23:59:59"_s, u"1412261@2026-12-14 00:00:00"_s } << QStringList {}
            << u"1312261"_s << QStringList {};
        // Both rows count toward the day even at its first and last second, so two rows give
        // candidate 3.
        QTest::newRow("the day's first and last second count")
            << QStringList { u"1312261@2026-12-13 00:00:00"_s, u"1312262@2026-12-13 23:59:59"_s } << QStringList {}
            << u"1312263"_s << QStringList {};
        // Eight rows count, so the draw starts at 9; 9 is taken, so it moves on to 10; the missing
        // 3 is not given again.
        QTest::newRow("nine recorded, the third removed")
            << QStringList { u"1312261"_s, u"1312262"_s, u"1312264"_s, u"1312265"_s,
                             u"1312266"_s, u"1312267"_s, u"1312268"_s, u"1312269"_s }
            << QStringList {} << u"13122610"_s << QStringList {};
        // Four rows give candidate 5, reserved by another computer, so 6 is drawn and that
        // reservation stays.
        QTest::newRow("counter 5 reserved by another computer")
            << QStringList { u"1312261"_s, u"1312262"_s, u"1312263"_s, u"1312264"_s }
            << QStringList { u"RQD|1312265|TERMINAL-02"_s } << u"1312266"_s
            << QStringList { u"RQD|1312265|TERMINAL-02"_s };
        // This computer's own reservation of 5 is used and removed; its reservation in another
        // table and the other computer's RQD reservation stay.
        QTest::newRow("counter 5 reserved by this computer, its other reservations kept")
            << QStringList { u"1312261"_s, u"1312262"_s, u"1312263"_s, u"1312264"_s }
            << QStringList { u"RQD|1312265|TERMINAL-01"_s, u"Product|000123|TERMINAL-01"_s,
                             u"RQD|1312267|TERMINAL-02"_s }
            << u"1312265"_s << QStringList { u"Product|000123|TERMINAL-01"_s, u"RQD|1312267|TERMINAL-02"_s };
        // One row gives candidate 2, but 13122620 begins with 1312262, so 2 counts as taken and 3
        // is drawn.
        QTest::newRow("only counter 20 left")
            << QStringList { u"13122620"_s } << QStringList {} << u"1312263"_s << QStringList {};
    }

    void number()
    {
        QFETCH(QStringList, gravados);
        QFETCH(QStringList, reservas);
        QFETCH(QString, esperado);
        QFETCH(QStringList, reservas_depois);
        numeros(gravados);
        for (const QString& r : reservas) {
            const QStringList c = r.split(u'|');
            exec(u"INSERT INTO KYX_CodeAllocation (coda_tabl, coda_code, coda_comp_name) VALUES (?, ?, ?)"_s,
                 { c[0], c[1], c[2] });
        }
        QCOMPARE(rqd_registro::Gerar_Numero_RQD(), esperado);
        // The reservations left, sorted by table and code, joined with ';' in the same form as the
        // data rows.
        const QString depois = db->raw_text(
            u"SELECT GROUP_CONCAT(coda_tabl || '|' || coda_code || '|' || coda_comp_name, ';') FROM (SELECT * FROM "
            u"KYX_CodeAllocation ORDER BY coda_tabl, coda_code)"_s);
        QCOMPARE(depois, reservas_depois.join(u';'));
    }

    // The look-up of used numbers is a range on the number, not a prefix test; for digits it
    // takes the same candidates as the prefix rule, the carries after a 9 among them. The day
    // holds n - 1 RQDs under another prefix, so the candidate is counter n; the number that
    // may take it was recorded another day, so it does not count.
    void taken_as_the_prefix_rule_says_data()
    {
        // n fixes the candidate counter; gravado is the number that may take it; tomado says
        // whether it does under the prefix rule.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<bool>("tomado");
        QTest::newRow("2 by 2") << 2 << u"1312262"_s << true;
        QTest::newRow("2 by 20") << 2 << u"13122620"_s << true;
        QTest::newRow("2 by 2999") << 2 << u"13122629999"_s << true;
        QTest::newRow("2 free of 3") << 2 << u"1312263"_s << false;
        QTest::newRow("2 free of 1") << 2 << u"13122619"_s << false;
        QTest::newRow("9 by 90") << 9 << u"13122690"_s << true;
        QTest::newRow("9 free of 131227") << 9 << u"131227"_s << false;
        QTest::newRow("9 free of 1312270") << 9 << u"1312270"_s << false;
        QTest::newRow("19 by 199") << 19 << u"131226199"_s << true;
        QTest::newRow("19 free of 20") << 19 << u"13122620"_s << false;
        QTest::newRow("99 by 990") << 99 << u"131226990"_s << true;
        QTest::newRow("99 free of 1312270") << 99 << u"1312270"_s << false;
        QTest::newRow("99 free of 13122610") << 99 << u"13122610"_s << false;
    }

    void taken_as_the_prefix_rule_says()
    {
        QFETCH(int, n);
        QFETCH(QString, gravado);
        QFETCH(bool, tomado);
        // Rows under prefix 99 on the pinned day raise the day's count to n - 1 without taking any
        // 131226 number, so the candidate is counter n.
        for (int i = 1; i < n; ++i)
            numeros({ u"99%1"_s.arg(i) });
        // Recorded on another day, this number is left out of the day's count and meets only the
        // look-up of used numbers.
        numeros({ gravado + u"@2026-11-30 10:00:00"_s });
        const QString candidato = u"131226%1"_s.arg(n);
        // The prefix rule itself, written as LEFT/LEN, confirms that each data row's tomado is
        // what the prefix rule says.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE LEFT(rrqd_docu_numb, LEN(?)) = ?"_s, { candidato, candidato })
                     > 0,
                 tomado);
        // The draw must skip the candidate exactly when the prefix rule says it is taken.
        QCOMPARE(rqd_registro::Gerar_Numero_RQD() != candidato, tomado);
    }

    // Every statement of the numbering reads through an index: the day's count through the
    // index on the date, the used numbers through the unique index on the number, the
    // reservations through theirs. None reads a whole table.
    void numbering_reads_the_indexes()
    {
        // Three rows give candidate 4, which 13122630 does not take.
        numeros({ u"1312261"_s, u"1312262"_s, u"13122630"_s });
        // Every statement the draw runs is captured by this wrapper so that its plan can be asked
        // afterwards.
        auto& gravador = envolver<testsupport::ConexaoGravadora>();
        QCOMPARE(rqd_registro::Gerar_Numero_RQD(), u"1312264"_s);
        QStringList planos;
        for (const QString& comando : std::as_const(gravador.comandos))
            planos << testsupport::query_plan(gravador.interna(), comando).join(u" / "_s);
        const QString todos = planos.join(u'\n');
        QVERIFY2(!todos.contains(u"SCAN RQD"_s) && !todos.contains(u"SCAN KYX_CodeAllocation"_s), qPrintable(todos));
        QVERIFY2(todos.contains(u"INDEX IX_RQD_rrqd_regi_date"_s), qPrintable(todos));
        // The used numbers are read as a range between two bounds on the unique index, not by LIKE
        // or by a function on the column.
        QVERIFY2(todos.contains(u"INDEX IX_RQD_rrqd_docu_numb (rrqd_docu_numb>? AND rrqd_docu_numb<?)"_s),
                 qPrintable(todos));
        QVERIFY2(todos.contains(u"INDEX IX_KYX_CodeAllocation_coda_tabl_coda_code (coda_tabl=? AND coda_code=?)"_s),
                 qPrintable(todos));
    }

    void record_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("apontamento");
        QTest::addColumn<bool>("ocorrencia");
        QTest::addColumn<QString>("esperado");
        // The columns up to the batch are the same in every row: the second without its
        // milliseconds, employee, product, no fiscal item, the batch.
        const QString antes = u"2026-12-13 10:15:30.000|E001|PA001|NULL|"_s + kLote + u'|';
        // The motive is trimmed, the number is the day's first, and the area keeps its id.
        QTest::newRow("every column") << u"7"_s << u"  Trinca na solda  "_s << 2.5 << kApontamento << false
                                      << antes + u"2.5|NULL|Trinca na solda|NC01|1312261|7|false|"_s + kApontamento;
        QTest::newRow("<TODOS> as area") << u"<TODOS>"_s << u"x"_s << 1.0 << kApontamento << false
                                         << antes + u"1|NULL|x|NC01|1312261|NULL|false|"_s + kApontamento;
        QTest::newRow("no area") << QString() << u"x"_s << 1.0 << kApontamento << false
                                 << antes + u"1|NULL|x|NC01|1312261|NULL|false|"_s + kApontamento;
        // A motive of blanks is written as an empty text, not NULL.
        QTest::newRow("empty motive") << u"7"_s << u"   "_s << 1.0 << kApontamento << false
                                      << antes + u"1|NULL||NC01|1312261|7|false|"_s + kApontamento;
        // Apostrophes reach the column unchanged.
        QTest::newRow("apostrophe as typed")
            << u"7"_s << u"Peça d'água, 'quebrada'"_s << 1.0 << kApontamento << false
            << antes + u"1|NULL|Peça d'água, 'quebrada'|NC01|1312261|7|false|"_s + kApontamento;
        // 1.23456 is cut to thousandths, giving 1.234, not rounded to 1.235.
        QTest::newRow("quantity cut, not rounded") << u"7"_s << u"x"_s << 1.23456 << kApontamento << false
                                                   << antes + u"1.234|NULL|x|NC01|1312261|7|false|"_s + kApontamento;
        // 0.7 + 0.1 is slightly below 0.8 as a double; the cut must still give 0.8, not 0.799.
        QTest::newRow("binary noise") << u"7"_s << u"x"_s << 0.7 + 0.1 << kApontamento << false
                                      << antes + u"0.8|NULL|x|NC01|1312261|7|false|"_s + kApontamento;
        // An occurrence may come without an appointment: the flag is true and the appointment
        // NULL.
        QTest::newRow("occurrence without appointment")
            << u"7"_s << u"x"_s << 1.0 << QString() << true << antes + u"1|NULL|x|NC01|1312261|7|true|NULL"_s;
    }

    void record()
    {
        QFETCH(QString, area);
        QFETCH(QString, motivo);
        QFETCH(double, qtde);
        QFETCH(QString, apontamento);
        QFETCH(bool, ocorrencia);
        QFETCH(QString, esperado);
        // The server's clock between two seconds: the row keeps the second it began.
        platform::db::Clock::set_fixed(kAgora.addMSecs(750));
        auto e = entradas();
        e.sArea = area;
        e.sMotivo = motivo;
        e.dQtde = qtde;
        e.Prmd_Pkey = apontamento;
        const QString chave = gravar(e, ocorrencia);
        // The returned key names exactly one row.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_pkey = ?"_s, { chave }), 1);
        QCOMPARE(rqd(chave), esperado);
    }

    // On a server the draw of the number holds the day's RQDs, the numbers it looked at and the
    // reservations until the record is written, all in one transaction.
    void the_server_holds_what_the_number_draw_read()
    {
        // One row already recorded, so the draw gives 1312262.
        numeros({ u"1312261"_s });
        auto& gravador = testsupport::gravar_conexao_compartilhada(true);
        const QString chave = gravar();
        QCOMPARE(rqd(chave).section(u'|', 9, 9), u"1312262"_s);
        // The count and the taken look-up must both run inside the transaction ([T]) and never
        // read RQD or the reservations in the plain "FROM table WHERE" form, that is without a
        // hint between the table and WHERE.
        for (const QString& trecho : { u"COUNT(*) AS Qtde FROM RQD"_s, u"AS Tomado"_s }) {
            const QStringList achados = testsupport::comandos_com(gravador, trecho);
            QVERIFY(!achados.isEmpty());
            for (const QString& achado : achados)
                QVERIFY2(achado.startsWith(u"[T] "_s) && !achado.contains(u"FROM RQD WHERE"_s)
                             && !achado.contains(u"FROM KYX_CodeAllocation WHERE"_s),
                         qPrintable(achado));
        }
        // The RQD insert runs inside the same transaction as the reads.
        QCOMPARE(testsupport::comandos_com(gravador, u"INSERT INTO RQD"_s).value(0).left(4), u"[T] "_s);
    }

    // No lot on the batch (none, or blanks): the column is NULL and no statement reads or
    // writes a lot.
    void batch_without_lot_leaves_lots_alone()
    {
        // A lot of blanks counts as no lot.
        lote_previsto(u"   "_s);
        // An existing lot of the same product, which no statement may touch.
        exec(u"INSERT INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) VALUES ('PA001', 'L-1', 5)"_s);
        auto& gravador = envolver<testsupport::ConexaoGravadora>();
        const QString chave = gravar();
        auto e = entradas();
        // The batch row is not found, so there is no lot either.
        e.Prom_Pkey = u"{A0000000-0000-4000-8000-00000000FFFF}"_s; // a batch not found
        const QString outra = gravar(e);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_lote_numero_fkey IS NULL AND rrqd_pkey IN (?, ?)"_s,
                        { chave, outra }),
                 2);
        // Matches Lote only as a whole word.
        const QRegularExpression lote(u"\\bLote\\b"_s);
        for (const QString& comando : std::as_const(gravador.comandos))
            QVERIFY2(!lote.match(comando).hasMatch(), qPrintable(comando));
        QCOMPARE(lotes(), u"PA001|L-1|5|NULL"_s);
    }

    // The lot row is made once per item, with no balance and no expiry; a row another terminal
    // made between our look-up and our insert is the row wanted.
    void lot_made_once_data()
    {
        QTest::addColumn<bool>("outro_terminal");
        QTest::addColumn<QString>("depois");
        // One row per product (PA001 and C050) at balance 0; the second PA001 RQD finds its row
        // and makes none.
        QTest::newRow("missing") << false << u"C050|L-77|0|NULL;PA001|L-77|0|NULL"_s;
        // The row the other terminal made, balance 3, is taken as it stands: neither doubled nor
        // overwritten.
        QTest::newRow("made meanwhile elsewhere") << true << u"C050|L-77|0|NULL;PA001|L-77|3|NULL"_s;
    }

    void lot_made_once()
    {
        QFETCH(bool, outro_terminal);
        QFETCH(QString, depois);
        // The blanks around the lot are trimmed, so the RQDs point to L-77.
        lote_previsto(u"  L-77 "_s);
        // The flag fires only at the first lot insert, the one for PA001.
        envolver<OutroTerminal>().lote = outro_terminal;
        const QString primeira = gravar();
        const QString segunda = gravar();
        auto componente = entradas();
        componente.sProd_Pkey = u"C050"_s;
        const QString terceira = gravar(componente);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_lote_numero_fkey = 'L-77' AND rrqd_pkey IN (?, ?, ?)"_s,
                        { primeira, segunda, terceira }),
                 3);
        QCOMPARE(lotes(), depois);
    }

    // An area entry that carries no id is refused before the lot or the RQD is written.
    void area_without_id_records_nothing()
    {
        lote_previsto(u"L-77"_s);
        auto e = entradas();
        // "Pintura" carries no area id, so Gravar_RQD throws and neither table gets a row.
        e.sArea = u"Pintura"_s;
        QVERIFY_THROWS_EXCEPTION(platform::Error, gravar(e));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s) + contar(u"SELECT COUNT(*) FROM Lote"_s), 0);
    }

    void quantity_no_goods_can_have_data()
    {
        QTest::addColumn<double>("qtde");
        // Each entry of the shared list of hostile quantities becomes a row under its own name.
        for (const auto& h : quantidades_hostis)
            QTest::newRow(h.nome) << h.valor;
        QTest::newRow("-5") << -5.0;
        // -0.001 is still below 0 after the cut to thousandths.
        QTest::newRow("-0,001") << -0.001;
    }

    // Nor is an RQD of a quantity no goods can have, or of one below 0 once cut to thousandths,
    // recorded: refused, as such an area is, before the lot or the RQD is written.
    void quantity_no_goods_can_have()
    {
        QFETCH(double, qtde);
        lote_previsto(u"L-77"_s);
        auto e = entradas();
        e.dQtde = qtde;
        try {
            gravar(e);
            QFAIL("recorded");
        } catch (const platform::Error& erro) {
            QCOMPARE(erro.description(), u"A quantidade informada é inválida."_s);
        }
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s) + contar(u"SELECT COUNT(*) FROM Lote"_s), 0);
        // The refusal leaves no transaction open on the connection.
        QVERIFY(!db->connection().in_transaction());
    }

    void quantity_below_a_thousandth_is_zero_data()
    {
        QTest::addColumn<double>("qtde");
        // -0.0005 cut to thousandths is 0, so it is recorded as 0, as 0 itself is.
        QTest::newRow("-0,0005") << -0.0005;
        QTest::newRow("0") << 0.0;
    }

    // What the record cuts to 0 is an RQD of 0, as 0 itself is, with its lot.
    void quantity_below_a_thousandth_is_zero()
    {
        QFETCH(double, qtde);
        lote_previsto(u"L-77"_s);
        auto e = entradas();
        e.dQtde = qtde;
        const QString chave = gravar(e);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_pkey = ?"_s, { chave }), 1);
        // The stored quantity reads as 0.
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(rrqd_qtde) FROM RQD"_s), u"0"_s);
        // The lot row is made even for a quantity of 0.
        QCOMPARE(lotes(), u"PA001|L-77|0|NULL"_s);
    }

    void number_taken_meanwhile_is_drawn_again()
    {
        // The first number drawn, 1312261, is taken just before our insert, so the record draws
        // again and gets 1312262.
        envolver<OutroTerminal>().numeros = 1;
        const QString chave = gravar();
        QCOMPARE(db->connection()
                     .execute(u"SELECT rrqd_docu_numb FROM RQD WHERE rrqd_pkey = ?"_s, nullptr, { chave })
                     .fields(0),
                 QVariant(u"1312262"_s));
        // The rival's row with 1312261 stays, alone with that number.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_docu_numb = '1312261'"_s), 1);
    }

    void lasting_collision_raises_other_errors_pass_at_once()
    {
        OutroTerminal& outro = envolver<OutroTerminal>();
        // Every insert collides, so the record gives up and must say it could not number the RQD.
        outro.numeros = 1000;
        try {
            gravar();
            QFAIL("recorded although every number was taken");
        } catch (const platform::Error& e) {
            QVERIFY2(e.description().startsWith(u"Não foi possível numerar o RQD"_s), qPrintable(e.description()));
        }
        // The record gives up after 10 insert attempts.
        QCOMPARE(outro.insercoes_rqd, 10);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_prod_fkey = 'PA001'"_s), 0);

        outro.numeros = 0;
        // Another refusal of the server is not retried: a single attempt, and the error's number
        // reaches the caller.
        outro.outro_erro = true;
        outro.insercoes_rqd = 0;
        try {
            gravar();
            QFAIL("recorded although the server refused the row");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), 547);
        }
        QCOMPARE(outro.insercoes_rqd, 1);
    }

    // The RQD screen brackets the record and its disposition; a lot or a number that another
    // terminal took inside that transaction leaves it usable, and leaving it undone undoes all.
    void record_and_scrap_join_the_callers_transaction()
    {
        lote_previsto(u"L-77"_s);
        OutroTerminal& outro = envolver<OutroTerminal>();
        {
            // The rival lot and number both arrive inside the caller's transaction.
            outro.lote = true;
            outro.numeros = 1;
            // The guard opens a transaction on the global connection; the record and its scrap
            // disposition run inside it.
            platform::db::TransactionGuard nivel(*mod_Coletor::gobjConexao);
            QString chave = gravar();
            Cls_RQD().Efetuar_Disposicao_Sucata(chave);
            // Committed: one disposition, and our RQD holds 1312262 (1312261 went to the rival)
            // with lot L-77.
            nivel.commit();
        }
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD_Disposicao"_s), 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_docu_numb = '1312262' AND rrqd_lote_numero_fkey = "
                        u"'L-77'"_s),
                 1);
        {
            // Left without commit, the guard undoes this RQD and its disposition when it goes out
            // of scope.
            platform::db::TransactionGuard nivel(*mod_Coletor::gobjConexao);
            QString chave = gravar();
            Cls_RQD().Efetuar_Disposicao_Sucata(chave);
        }
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD_Disposicao"_s), 1);
        // Two rows remain: the committed RQD and the rival's 1312261 row.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), 2);
    }

    void finished_product_within_the_activitys_pending_data()
    {
        QTest::addColumn<double>("qtde");
        QTest::addColumn<bool>("produto_acabado");
        QTest::addColumn<bool>("ocorrencia");
        QTest::addColumn<bool>("gravado");
        // 5.0009 is cut to 5.000 and passes; 5.001 is refused even as an occurrence; a component's
        // 9 is not held to X1's pending.
        QTest::newRow("equal to the pending") << 5.0 << true << false << true;
        QTest::newRow("cut to the pending") << 5.0009 << true << false << true;
        QTest::newRow("a thousandth above") << 5.001 << true << false << false;
        QTest::newRow("an occurrence above") << 5.001 << true << true << false;
        QTest::newRow("a component, whose limit is its own") << 9.0 << false << false << true;
    }

    // The finished product's limit is the activity's pending as it stands when the RQD is
    // recorded; an RQD above it is refused before anything is written (the lot, this computer's
    // reservations), and its level is left for the caller to undo.
    void finished_product_within_the_activitys_pending()
    {
        QFETCH(double, qtde);
        QFETCH(bool, produto_acabado);
        QFETCH(bool, ocorrencia);
        QFETCH(bool, gravado);
        pendente_de_cinco(db->connection());
        // A reservation of this computer that a refused RQD must leave in place.
        exec(u"INSERT INTO KYX_CodeAllocation (coda_tabl, coda_code, coda_comp_name) VALUES ('RQD', 'R1', ?)"_s,
             { kEste });
        auto e = no_produto_acabado(qtde);
        e.bProduto_Acabado = produto_acabado;
        // The quantities before the record, so a refusal can be shown to add nothing.
        const QString antes = db->raw_text(u"SELECT GROUP_CONCAT(rrqd_qtde) FROM RQD"_s);
        QString chave;
        QCOMPARE(rqd_registro::Gravar_RQD(e, chave, ocorrencia), gravado);
        // Neither outcome leaves a transaction open.
        QVERIFY(!db->connection().in_transaction());
        if (gravado) {
            QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_pkey = ?"_s, { chave }), 1);
            return;
        }
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(rrqd_qtde) FROM RQD"_s), antes);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Lote"_s), 0);
        // Only the reservation seeded above remains.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM KYX_CodeAllocation"_s), 1);
    }

    void finished_product_names_an_activity_of_its_batch_data()
    {
        QTest::addColumn<QString>("atividade");
        // An empty and a blank activity, one of another batch, and one that does not exist: all
        // are refused alike.
        QTest::newRow("none") << QString();
        QTest::newRow("blanks") << u"   "_s;
        QTest::newRow("another batch's") << u"X3"_s;
        QTest::newRow("unknown") << u"X9"_s;
    }

    // Without an activity of its batch there is no balance to hold the finished product's RQD
    // to: refused before anything is written.
    void finished_product_names_an_activity_of_its_batch()
    {
        QFETCH(QString, atividade);
        pendente_de_cinco(db->connection());
        auto e = no_produto_acabado();
        e.sFlcr_Id = atividade;
        const int antes = contar(u"SELECT COUNT(*) FROM RQD"_s);
        try {
            gravar(e);
            QFAIL("recorded");
        } catch (const platform::Error& erro) {
            // The refusal names the activity as not of this programming.
            QVERIFY2(erro.description().contains(u"não é desta programação"_s), qPrintable(erro.description()));
        }
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), antes);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Lote"_s), 0);
        QVERIFY(!db->connection().in_transaction());
    }

    // On a server the limit's reads hold what they summed until the RQD is written, the
    // programming's row first, then the activity's appointments, then the batch's RQDs; and the
    // look-up of the lot row it makes holds the lot's key.
    void the_server_holds_what_the_limit_read()
    {
        pendente_de_cinco(db->connection());
        auto& gravador = testsupport::gravar_conexao_compartilhada(true);
        QString chave;
        QVERIFY(rqd_registro::Gravar_RQD(no_produto_acabado(), chave, false));
        QStringList ordem;
        // The five statements in the order they must run: programming row, activity appointments,
        // batch RQD sum, lot look-up, insert.
        for (const QString& trecho :
             { u"FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK) WHERE prom_pkey = ?"_s,
               u"FROM Production_Order_Moviment_Detail WITH (UPDLOCK, HOLDLOCK) WHERE prmd_id = ?"_s,
               u"SUM(rrqd_qtde), 0) AS Saldo FROM RQD WITH (UPDLOCK, HOLDLOCK) WHERE rrqd_origem_prom_fkey = ?"_s,
               u"FROM Lote WITH (UPDLOCK, HOLDLOCK) WHERE lote_prod_fkey = ?"_s, u"INSERT INTO RQD"_s }) {
            const QStringList achados = testsupport::comandos_com(gravador, trecho);
            // Each statement runs exactly once and inside the transaction.
            QVERIFY2(achados.size() == 1 && achados.first().startsWith(u"[T] "_s),
                     qPrintable(trecho + u": "_s + achados.join(u" / "_s)));
            ordem << achados.first();
        }
        // mid(4) drops the "[T] " mark to find each statement's place in the capture; the places
        // must rise in the listed order.
        for (qsizetype i = 1; i < ordem.size(); ++i)
            QVERIFY2(gravador.comandos.indexOf(ordem[i - 1].mid(4)) < gravador.comandos.indexOf(ordem[i].mid(4)),
                     qPrintable(ordem[i]));
    }

    // Two terminals that both saw 5 pending record 3 each at the same moment: the second finds
    // 2 left under the lock and is refused, with nothing written.
    void two_terminals_never_pass_the_activitys_pending()
    {
        // The two terminals are separate processes, so they share a database file in a temporary
        // folder.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        database::create_database(arquivo);
        {
            auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
            database::prepare_embedded(*conexao);
            // The file is seeded with the pending of 5 before either terminal starts; the
            // connection closes at the end of the block.
            pendente_de_cinco(*conexao);
        }
        // Starts two helper processes with kPendente set, each given "file|barrier".
        testsupport::Terminais terminais(kPendente, 2,
                                         [&](int) { return arquivo + u'|' + pasta.filePath(u"barreira"_s); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QStringList saidas = terminais.saidas();
        saidas.sort();
        // Sorted, so the test does not depend on which terminal won.
        QCOMPARE(saidas, (QStringList { u"gravado"_s, u"recusado"_s }));
        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        auto rs = conexao->execute(u"SELECT COUNT(*) AS Qtde, SUM(rrqd_qtde) AS Soma FROM RQD WHERE "
                                   u"rrqd_origem_prom_fkey = ? AND rrqd_prod_fkey = 'PA001' AND "
                                   u"rrqd_registro_ocorrencia = 0"_s,
                                   nullptr, { kLote });
        // The seeded 1 and the winner's 3 give two rows summing to 4.
        QCOMPARE(rs.fields(u"Qtde"_s).toInt(), 2);
        QCOMPARE(rs.fields(u"Soma"_s).toDouble(), 4.0);
    }

    // Two terminals recording at the same moment on one file never share a number.
    void two_terminals_record_at_once()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        database::create_database(arquivo);
        // The helpers start, then wait for the start file created below, so their draws meet.
        testsupport::Terminais terminais(kGravador, 2, [&](int) { return arquivo; });
        QVERIFY(terminais.iniciados());
        QFile largada(arquivo + u".largada"_s);
        QVERIFY(largada.open(QIODevice::WriteOnly));
        largada.close();
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        QStringList esperados;
        // Counters 1 to 100, none missing and none doubled.
        for (int i = 1; i <= 100; ++i)
            esperados << u"131226%1"_s.arg(i);
        // Sorting by length, then text, puts the numbers in counter order (9 before 10).
        auto rs = conexao->execute(u"SELECT rrqd_docu_numb FROM RQD ORDER BY LEN(rrqd_docu_numb), rrqd_docu_numb"_s);
        QStringList gravados;
        for (; !rs.eof(); rs.move_next())
            gravados << rs.fields(0).toString();
        QCOMPARE(gravados, esperados);
    }

    // The scrap of a finished product and of a component write the same row: a key of its own
    // and the RQD, nothing else.
    void scrap_writes_key_and_rqd_only_data()
    {
        QTest::addColumn<bool>("componente");
        QTest::newRow("finished product") << false;
        QTest::newRow("component") << true;
    }

    void scrap_writes_key_and_rqd_only()
    {
        QFETCH(bool, componente);
        QString chave = gravar();
        // The component's scrap takes the RQD key and the batch key.
        QString lote = kLote;
        if (componente)
            Cls_RQD().Efetuar_Disposicao_Sucata_Estoque(chave, lote);
        else
            Cls_RQD().Efetuar_Disposicao_Sucata(chave);
        // The row has a key of its own, not the RQD's, points to the RQD, and every other column
        // is NULL.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD_Disposicao WHERE rqdd_rrqd_fkey = ? AND rqdd_pkey IS NOT NULL AND "
                        u"rqdd_pkey <> ? AND rqdd_pror_fkey IS NULL AND rqdd_sequencia_retrabalho IS NULL AND "
                        u"rqdd_fiot_fkey IS NULL AND rqdd_almx_saida_fkey IS NULL AND rqdd_moty_saida_fkey IS NULL"_s,
                        { chave, chave }),
                 1);
        // One scrap writes exactly one disposition row.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD_Disposicao"_s), 1);
        // Kind 3 is what a scrap row reads as.
        QCOMPARE(Cls_RQD().Pegar_Tipo_Disposicao(chave), 3);
    }

    void kind_data()
    {
        QTest::addColumn<QList<Disposicao>>("linhas");
        QTest::addColumn<bool>("existe");
        QTest::addColumn<bool>("ocorrencia");
        QTest::addColumn<int>("tipo");
        // As the rows show: kind 1 with a fiscal item, 2 with an order and no fiscal item, 4 with
        // both stock-exit columns alone, 3 with every column empty, 0 with just one stock-exit
        // column; blanks count as empty.
        const QVariant nulo;
        const QString ordem = kOrdem;
        QTest::newRow("scrap") << QList<Disposicao> { { {}, nulo, nulo, nulo, nulo } } << true << false << 3;
        QTest::newRow("rework order") << QList<Disposicao> { { {}, nulo, ordem, nulo, nulo } } << true << false << 2;
        QTest::newRow("rework sequence") << QList<Disposicao> { { {}, nulo, ordem, nulo, nulo, 1 } } << true << false
                                         << 2;
        QTest::newRow("fiscal item with everything")
            << QList<Disposicao> { { {}, u"F1"_s, ordem, u"A1"_s, u"M1"_s, 1 } } << true << false << 1;
        QTest::newRow("fiscal item alone")
            << QList<Disposicao> { { {}, u"F1"_s, nulo, nulo, nulo } } << true << false << 1;
        QTest::newRow("order with both stock-exit columns")
            << QList<Disposicao> { { {}, nulo, ordem, u"A1"_s, u"M1"_s } } << true << false << 2;
        QTest::newRow("both stock-exit columns")
            << QList<Disposicao> { { {}, nulo, nulo, u"A1"_s, u"M1"_s } } << true << false << 4;
        QTest::newRow("warehouse only") << QList<Disposicao> { { {}, nulo, nulo, u"A1"_s, nulo } } << true << false
                                        << 0;
        QTest::newRow("movement type only")
            << QList<Disposicao> { { {}, nulo, nulo, nulo, u"M1"_s } } << true << false << 0;
        QTest::newRow("blank texts are empty: scrap")
            << QList<Disposicao> { { {}, u"   "_s, nulo, u" "_s, u""_s } } << true << false << 3;
        QTest::newRow("blank texts are empty: stock exit")
            << QList<Disposicao> { { {}, u"  "_s, nulo, u"A1"_s, u"M1"_s } } << true << false << 4;
        QTest::newRow("blank texts are empty: one stock-exit column")
            << QList<Disposicao> { { {}, nulo, nulo, u"A1"_s, u"  "_s } } << true << false << 0;
        // With no disposition row, an occurrence gives 5 and anything else 0, as does an RQD that
        // does not exist.
        QTest::newRow("no row, occurrence") << QList<Disposicao> {} << true << true << 5;
        QTest::newRow("no row, no occurrence") << QList<Disposicao> {} << true << false << 0;
        QTest::newRow("unknown RQD") << QList<Disposicao> {} << false << false << 0;
        // Keys that sort alike as text and in the server's order of uniqueidentifiers (last
        // group first).
        QTest::newRow("several rows: the first by key decides, the occurrence flag aside")
            << QList<Disposicao> { { u"{20000000-0000-4000-8000-000000000002}"_s, nulo, ordem, nulo, nulo },
                                   { u"{10000000-0000-4000-8000-000000000001}"_s, nulo, nulo, nulo, nulo },
                                   { u"{30000000-0000-4000-8000-000000000003}"_s, u"F1"_s, nulo, nulo, nulo } }
            << true << true << 3;
    }

    void kind()
    {
        QFETCH(QList<Disposicao>, linhas);
        QFETCH(bool, existe);
        QFETCH(bool, ocorrencia);
        QFETCH(int, tipo);
        // The same RQD key in every row, so each row's dispositions point to it.
        const QString chave = u"{D0000000-0000-4000-8000-000000000001}"_s;
        if (existe)
            exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_registro_ocorrencia) VALUES (?, ?)"_s, { chave, ocorrencia });
        // Another RQD's row, which must not count.
        exec(u"INSERT INTO RQD_Disposicao (rqdd_pkey, rqdd_rrqd_fkey, rqdd_fiot_fkey) VALUES (NEWID(), "
             u"'{D0000000-0000-4000-8000-000000000002}', 'F9')"_s);
        for (const Disposicao& d : linhas)
            exec(
                u"INSERT INTO RQD_Disposicao (rqdd_pkey, rqdd_rrqd_fkey, rqdd_fiot_fkey, rqdd_pror_fkey, "
                u"rqdd_almx_saida_fkey, rqdd_moty_saida_fkey, rqdd_sequencia_retrabalho) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                { d.pkey.isEmpty() ? platform::db::new_guid() : d.pkey, chave, d.fiot, d.pror, d.almx, d.moty,
                  d.sequencia });
        QCOMPARE(Cls_RQD().Pegar_Tipo_Disposicao(chave), tipo);
    }
};

// The same binary is the test suite and both kinds of helper terminal; the environment variables
// decide which one runs.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString arquivo = qEnvironmentVariable(kGravador);
    if (!arquivo.isEmpty())
        return gravar_no_arquivo(arquivo);
    const QString pendente = qEnvironmentVariable(kPendente);
    if (!pendente.isEmpty())
        return gravar_com_pendente(pendente);
    TestRQD test;
    // Sets the source path QtTest uses when it reports failures.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rqd.moc"
