// The numbering of routing-sheet rows: the next scan code over the whole table and the next
// position of a batch with its activity code; and the insertion of a row that draws them, with
// another terminal taking a drawn code, a failure at each statement, and eight programs
// inserting rows into one file at once (this executable started again as a helper).
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "routing/Ficha_Circulante.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exercises the numbering that ficha_circulante gives sheet rows, against a fresh SharedDatabase
// that init creates for each test and cleanup drops. Rows planted with linha() set the highest
// scan code and each batch's positions. Proximo_Codigo_Leitura, Proxima_Ordem, Codigo_Da_Ordem and
// Inserir_Linha are then checked against those rows. OutroTerminal replaces
// mod_Coletor::gobjConexao with a wrapper that plants a clashing row just before the insert
// statement runs. The eight-terminal test depends on main: when the environment variable named by
// kPapel holds a path, the executable inserts rows into that file instead of running the tests.
const QString LOTE1 = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString LOTE2 = u"{A0000000-0000-4000-8000-000000000002}"_s;
const QString ORDEM = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString OPERACAO = u"{C0000000-0000-4000-8000-000000000001}"_s;
const QString PRODUTO = u"PECA01"_s;

// The same name is handed to testsupport::Terminais and read by main, so a helper learns its file
// through this variable.
constexpr const char* kPapel = "TST_FICHA_CIRCULANTE_ARQUIVO";
// eight_terminals_insert_rows expects 8 times this many rows, so the highest scan code is
// X000000800 and the highest position is 800.
constexpr int kLinhasPorTerminal = 100;

// A row as a writer hands it over: every column but the key, the scan code, the position and
// its code. flcr_custom_1 stands for the customer attribute another helper adds to the record.
Cls_Record registro(const QString& lote = LOTE1)
{
    // Inserir_Linha fills in what is left out here; inserts_a_row reads back a 38-character
    // flcr_pkey, a flcr_sequencia of 0 and flcr_oper_code equal to the position's code.
    Cls_Record r;
    r.setDatabaseType(2);
    r.AddNew(u"Process_Flow_Report"_s);
    r.Fd(u"flcr_prod_fkey"_s, PRODUTO, Fd_Text);
    r.Fd(u"flcr_ouqu_fkey"_s, u"010000"_s, Fd_Text);
    r.Fd(u"flcr_oper_fkey"_s, OPERACAO, Fd_Text);
    r.Fd(u"flcr_tempo_padrao"_s, 12.5, Fd_Double);
    r.Fd(u"flcr_pror_fkey"_s, ORDEM, Fd_Text);
    // The batch defaults to LOTE1, the batch every insert in this file draws its position from.
    r.Fd(u"flcr_prom_fkey"_s, lote, Fd_Text);
    r.Fd(u"flcr_custom_1"_s, u"EPS-07"_s, Fd_Text);
    return r;
}

// Another terminal as the server lets it in: right before an insert of a sheet row, that
// terminal stores a row with the very scan code the insert carries, so many times in a row.
class OutroTerminal final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;
    // Counts down by one for each intercepted insert; while it is above zero, every insert into
    // the sheet table meets a clash first.
    int tomadas = 0;
    // The scan codes taken, in order, each read from the insert's last bound parameter.
    QStringList tomados;

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // Relies on Inserir_Linha binding the scan code as the insert's last parameter; statements
        // into other tables pass through untouched.
        if (tomadas > 0 && sql.startsWith(u"INSERT INTO Process_Flow_Report"_s)) {
            --tomadas;
            tomados << params.last().toString();
            // Goes straight to the wrapped connection, so this planted row is not intercepted
            // again. It belongs to LOTE2 at position 1, so LOTE1's next position is unchanged and
            // only the scan code clashes.
            inner().execute(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_prom_fkey, flcr_id, flcr_order) "
                            u"VALUES (NEWID(), ?, ?, 1)"_s,
                            nullptr, { LOTE2, params.last() });
        }
        // The intercepted insert is still forwarded, so it meets the row just planted with the
        // same scan code.
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

// The helper's part: one terminal inserts its rows into the file, each in its own transaction.
int inserir_linhas_no_arquivo(const QString& arquivo)
{
    // All 100 inserts draw the next position of LOTE1, so the eight helpers compete for one
    // batch's positions as well as for the scan codes. main returns this value as the helper's
    // exit status.
    return testsupport::trabalhar_como_terminal(arquivo, [] {
        const Cls_Record r = registro();
        for (int i = 0; i < kLinhasPorTerminal; ++i)
            ficha_circulante::Inserir_Linha(r, ficha_circulante::Ordem_Linha::Proxima_Do_Lote(LOTE1));
    });
}

} // namespace

class TestFichaCirculante : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    // The values are pasted into the SQL text. A default call gives position 1 on the main route
    // (sequence 0) of LOTE1.
    void linha(const QString& codigo, const QString& lote = LOTE1, int ordem = 1, int sequencia = 0)
    {
        db->exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_prom_fkey, flcr_id, flcr_order, flcr_sequencia) "
                 u"VALUES (NEWID(), '%1', '%2', %3, %4)"_s.arg(lote, codigo)
                     .arg(ordem)
                     .arg(sequencia));
    }

private slots:
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void next_scan_code_data()
    {
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<QString>("esperado");
        // A scan code is X followed by nine digits; with no X code in the table, the first one
        // drawn is X000000001.
        QTest::newRow("empty table") << QStringList {} << u"X000000001"_s;
        // Only codes beginning with X count, so Z999999999 does not move the next code even though
        // it sorts higher.
        QTest::newRow("no code beginning with X")
            << QStringList { u"A000000007"_s, u"Z999999999"_s } << u"X000000001"_s;
        // The highest X code is X000012345, so the next is X000012346. The order of the planted
        // rows does not matter.
        QTest::newRow("after X000012345") << QStringList { u"X000012345"_s, u"X000000099"_s } << u"X000012346"_s;
        QTest::newRow("other codes ignored")
            << QStringList { u"X000000010"_s, u"Y999999999"_s, u"W999999999"_s } << u"X000000011"_s;
        // X999999998 still has a successor, X999999999, the last code that can be drawn.
        QTest::newRow("last code but one") << QStringList { u"X999999998"_s } << u"X999999999"_s;
    }

    void next_scan_code()
    {
        QFETCH(QStringList, existentes);
        QFETCH(QString, esperado);
        // Gives each planted row its own position in LOTE1.
        int ordem = 0;
        for (const QString& codigo : existentes)
            linha(codigo, LOTE1, ++ordem);
        QCOMPARE(ficha_circulante::Proximo_Codigo_Leitura(), esperado);
    }

    void no_scan_code_beyond_the_last()
    {
        linha(u"X999999999"_s);
        // After X999999999 the draw raises platform::Error instead of wrapping round or widening
        // the code.
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Proximo_Codigo_Leitura());
    }

    // The scan-code query the library runs: the unique index on flcr_id answers it, without
    // reading the whole sheet table.
    void scan_code_query_reads_the_index()
    {
        linha(u"X000000007"_s);
        // From here on, every command on the shared connection is recorded. A single recorded
        // command shows that the draw is one statement.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QCOMPARE(ficha_circulante::Proximo_Codigo_Leitura(), u"X000000008"_s);
        QCOMPARE(gravadora.comandos.size(), 1);
        // The plan of the recorded statement, taken on the wrapped connection, must name the
        // flcr_id index and must not scan the table.
        const QString texto = testsupport::query_plan(gravadora.interna(), gravadora.comandos.first()).join(u'|');
        QVERIFY2(texto.contains(u"IX_Process_Flow_Report_flcr_id"_s), qPrintable(texto));
        QVERIFY2(!texto.contains(u"SCAN Process_Flow_Report"_s), qPrintable(texto));
    }

    // On a server both draws of a new row hold what they read until the insert commits, so a
    // second terminal waits whatever indexes the database has.
    void the_server_holds_what_the_draws_read()
    {
        // The true argument changes what the recorder does; its checks below expect each draw to
        // carry the recorder's "[T] " mark and the UPDLOCK, HOLDLOCK hints on the sheet table.
        auto& gravadora = testsupport::gravar_conexao_compartilhada(true);
        ficha_circulante::Inserir_Linha(registro(), ficha_circulante::Ordem_Linha::Proxima_Do_Lote(LOTE1));
        for (const QString& trecho : { u"MAX(flcr_id)"_s, u"MAX(flcr_order)"_s }) {
            const QStringList achados = testsupport::comandos_com(gravadora, trecho);
            // Each draw, the scan code and then the position, must appear exactly once in the
            // insert.
            QCOMPARE(achados.size(), 1);
            QVERIFY2(achados.first().startsWith(u"[T] "_s)
                         && achados.first().contains(u"Process_Flow_Report WITH (UPDLOCK, HOLDLOCK)"_s),
                     qPrintable(achados.first()));
        }
    }

    void next_order_spans_the_batch_sequences()
    {
        // An empty batch starts at position 1 with code "10"; the code is the position followed by
        // a zero.
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).ordem, qint16(1));
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).codigo, u"10"_s);
        linha(u"X000000001"_s, LOTE1, 7, 0);
        linha(u"X000000002"_s, LOTE1, 3, 1);
        linha(u"X000000003"_s, LOTE2, 40, 0);
        // LOTE1 holds 7 on sequence 0 and 3 on sequence 1, so the highest is 7 and the next is 8
        // ("80"). LOTE2's 40 is ignored.
        const auto proxima = ficha_circulante::Proxima_Ordem(LOTE1);
        QCOMPARE(proxima.ordem, qint16(8));
        QCOMPARE(proxima.codigo, u"80"_s);
        linha(u"X000000004"_s, LOTE1, 2, 2);
        linha(u"X000000005"_s, LOTE1, 9, 2);
        // Positions 2 and 9 on sequence 2 raise the batch's highest to 9, so the next is 10
        // ("100"). The maximum spans every sequence of the batch.
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).ordem, qint16(10));
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).codigo, u"100"_s);
    }

    void order_code_data()
    {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("8") << 8 << u"80"_s;
        QTest::newRow("9") << 9 << u"90"_s;
        QTest::newRow("10") << 10 << u"100"_s;
        // 3276 is the highest position accepted; its code, 32760, still fits under 32767, while
        // 3277 would give 32770.
        QTest::newRow("3276") << 3276 << u"32760"_s;
    }

    void order_code()
    {
        QFETCH(int, ordem);
        QFETCH(QString, codigo);
        QCOMPARE(ficha_circulante::Codigo_Da_Ordem(qint16(ordem)), codigo);
    }

    // The sheet table as one text, to show that a failed insert left it as it was.
    QString tabela()
    {
        // Renders as count:code/position,... ordered by scan code, for example "1:X000000010/1".
        // IFNULL makes an empty table read "0:".
        return db->raw_text(u"SELECT COUNT(*) || ':' || IFNULL(GROUP_CONCAT(flcr_id || '/' || flcr_order, ','), '') "
                            u"FROM (SELECT * FROM Process_Flow_Report ORDER BY flcr_id)"_s);
    }

    void order_beyond_16_bits_raises()
    {
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Codigo_Da_Ordem(3277));
        // The batch's next position would be 3277, whose code cannot be made, so the draw raises.
        linha(u"X000000001"_s, LOTE1, 3276);
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Proxima_Ordem(LOTE1));
        // 32767 is the largest qint16, so its successor cannot be represented and the draw raises.
        linha(u"X000000002"_s, LOTE2, 32767);
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Proxima_Ordem(LOTE2));
    }

    void inserts_a_row_data()
    {
        QTest::addColumn<bool>("proxima");
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("codigo");
        // The batch already has position 7 on its main route and 3 on a rework sequence.
        QTest::newRow("editor: next position of the batch") << true << 8 << u"80"_s;
        // Dada takes the position and code verbatim, with no draw against the batch.
        QTest::newRow("copy renumbered") << false << 2 << u"20"_s;
        // A rework order's row is stored as position -1 with code "00".
        QTest::newRow("rework row of a rework order") << false << -1 << u"00"_s;
    }

    void inserts_a_row()
    {
        QFETCH(bool, proxima);
        QFETCH(int, ordem);
        QFETCH(QString, codigo);
        // The highest scan code is LOTE2's X000000050, because scan codes are drawn over the whole
        // table; so every case expects X000000051.
        linha(u"X000000041"_s, LOTE1, 7, 0);
        linha(u"X000000007"_s, LOTE1, 3, 1);
        linha(u"X000000050"_s, LOTE2, 40, 0);
        const auto inserida
            = ficha_circulante::Inserir_Linha(registro(),
                                              proxima ? ficha_circulante::Ordem_Linha::Proxima_Do_Lote(LOTE1)
                                                      : ficha_circulante::Ordem_Linha::Dada(qint16(ordem), codigo));
        QCOMPARE(inserida.codigo_leitura, u"X000000051"_s);
        QCOMPARE(inserida.ordem, qint16(ordem));
        QCOMPARE(inserida.codigo, codigo);
        // Checks the values the record carried, the position and code that were used, sequence 0
        // and a key of 38 characters, the braced GUID form of the constants above.
        QCOMPARE(db->raw_text(u"SELECT flcr_order || '|' || flcr_oper_code || '|' || flcr_prod_fkey || '|' || "
                              u"flcr_custom_1 || '|' || flcr_tempo_padrao || '|' || flcr_sequencia || '|' || "
                              u"length(flcr_pkey) FROM Process_Flow_Report WHERE flcr_id = 'X000000051'"_s),
                 u"%1|%2|PECA01|EPS-07|12.5|0|38"_s.arg(ordem).arg(codigo));
    }

    // The writer's record serves every row of a loop: each insert builds its own copy.
    void one_record_serves_a_whole_loop()
    {
        // Starting from position 7, three inserts from the one const record give scan codes 2 to 4
        // and positions 8, 9 and 10, with codes 80, 90 and 100.
        linha(u"X000000001"_s, LOTE1, 7, 0);
        const Cls_Record r = registro();
        QStringList vistos;
        for (int i = 0; i < 3; ++i) {
            const auto inserida
                = ficha_circulante::Inserir_Linha(r, ficha_circulante::Ordem_Linha::Proxima_Do_Lote(LOTE1));
            vistos << u"%1 %2 %3"_s.arg(inserida.codigo_leitura).arg(inserida.ordem).arg(inserida.codigo);
        }
        QCOMPARE(vistos, (QStringList { u"X000000002 8 80"_s, u"X000000003 9 90"_s, u"X000000004 10 100"_s }));
        // Each of the three rows keeps the record's custom attribute.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_custom_1 = 'EPS-07'"_s).toInt(), 3);
    }

    // The row joins the writer's transaction: undoing the writer's operation removes it.
    void joins_the_callers_transaction()
    {
        const QString antes = tabela();
        // Both inserts run inside the writer's transaction; the count of 2 is read before it is
        // undone. tabela() must then match the empty table it started from.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        ficha_circulante::Inserir_Linha(registro(), ficha_circulante::Ordem_Linha::Dada(1, u"10"_s));
        ficha_circulante::Inserir_Linha(registro(), ficha_circulante::Ordem_Linha::Dada(2, u"20"_s));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report"_s).toInt(), 2);
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        QCOMPARE(tabela(), antes);
    }

    void code_taken_between_draw_and_insert_data()
    {
        QTest::addColumn<int>("tomadas");
        QTest::addColumn<QString>("esperado"); // empty: the insert gives up
        // The table holds X000000010. With one take, X000000011 is lost to the other terminal and
        // the second draw stores X000000012.
        QTest::newRow("once: drawn again") << 1 << u"X000000012"_s;
        // Four takes lose X000000011 to X000000014, and the fifth draw, X000000015, is stored.
        QTest::newRow("four times in a row: the fifth draw holds") << 4 << u"X000000015"_s;
        // Five takes use up every attempt the insert makes, and the last code it tried,
        // X000000015, shows in the error.
        QTest::newRow("lasting: raises and writes nothing") << 5 << QString();
    }

    void code_taken_between_draw_and_insert()
    {
        QFETCH(int, tomadas);
        QFETCH(QString, esperado);
        linha(u"X000000010"_s, LOTE1, 1);
        const QString antes = tabela();
        // Wraps the current global connection and installs the wrapper as the global one. The
        // reference is kept because ownership moves to gobjConexao.
        auto outro = std::make_unique<OutroTerminal>(std::move(mod_Coletor::gobjConexao));
        OutroTerminal& terminal = *outro;
        mod_Coletor::gobjConexao = std::move(outro);
        terminal.tomadas = tomadas;
        const Cls_Record r = registro();
        if (esperado.isEmpty()) {
            try {
                ficha_circulante::Inserir_Linha(r, ficha_circulante::Ordem_Linha::Proxima_Do_Lote(LOTE1));
                QFAIL("the insert should have given up");
            } catch (const platform::Error& e) {
                // The give-up is reported with number -1, not as the duplicate-key error of the
                // last attempt.
                QCOMPARE(e.number(), -1);
                QVERIFY2(!platform::is_duplicate_key(e), qPrintable(e.description()));
                QVERIFY2(e.description().contains(u"X000000015"_s), qPrintable(e.description()));
            }
            // The planted rows went through the same connection, so a table matching the starting
            // text shows they were undone together with the insert.
            QCOMPARE(tabela(), antes);
            // The failure leaves no transaction open on the global connection.
            QCOMPARE(mod_Coletor::gobjConexao->in_transaction(), false);
            return;
        }
        const auto inserida = ficha_circulante::Inserir_Linha(r, ficha_circulante::Ordem_Linha::Proxima_Do_Lote(LOTE1));
        QCOMPARE(inserida.codigo_leitura, esperado);
        QCOMPARE(terminal.tomados.size(), tomadas);
        // The first code taken is always the one after the planted X000000010.
        QCOMPARE(terminal.tomados.first(), u"X000000011"_s);
        // The row at the returned code carries the record's product, so it is the insert's row and
        // not a planted one, which have no product.
        QCOMPARE(mod_Coletor::Executar_SQL(u"SELECT flcr_prod_fkey FROM Process_Flow_Report WHERE flcr_id = ?"_s,
                                           nullptr, mod_Coletor::adOptionUnspecified, { esperado })
                     .fields(0)
                     .toString(),
                 PRODUTO);
    }

    void no_code_beyond_the_last_writes_nothing()
    {
        // Even with a position given, the row still needs a scan code, so the insert raises at the
        // draw and writes nothing.
        linha(u"X999999999"_s);
        const QString antes = tabela();
        QVERIFY_THROWS_EXCEPTION(
            platform::Error,
            ficha_circulante::Inserir_Linha(registro(), ficha_circulante::Ordem_Linha::Dada(2, u"20"_s)));
        QCOMPARE(tabela(), antes);
        QCOMPARE(mod_Coletor::gobjConexao->in_transaction(), false);
    }

    void failure_at_each_statement_data()
    {
        QTest::addColumn<int>("falha");
        // fail_statement(n) makes the n-th statement fail. As the row names say, the insert runs
        // the scan-code draw, the position draw and then the insert itself.
        QTest::newRow("scan code") << 1;
        QTest::newRow("next position") << 2;
        QTest::newRow("insert") << 3;
    }

    void failure_at_each_statement()
    {
        QFETCH(int, falha);
        linha(u"X000000003"_s, LOTE1, 4);
        const QString antes = tabela();
        db->fail_statement(falha);
        try {
            ficha_circulante::Inserir_Linha(registro(), ficha_circulante::Ordem_Linha::Proxima_Do_Lote(LOTE1));
            QFAIL("the statement should have failed");
        } catch (const platform::Error& e) {
            // Passed on as it came, not taken for a scan code another terminal took.
            QVERIFY2(e.description().startsWith(u"Falha simulada"_s), qPrintable(e.description()));
        }
        // Whichever statement fails, the table is unchanged and no transaction is left open.
        QCOMPARE(tabela(), antes);
        QCOMPARE(mod_Coletor::gobjConexao->in_transaction(), false);
    }

    // Eight programs insert a hundred rows each into one file at the same moment: every row
    // gets its own scan code and its own position in the batch.
    void eight_terminals_insert_rows()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        database::create_database(arquivo);
        // Starts eight helpers, all given the same file; esperar returns the failures they report,
        // empty when every helper succeeded.
        testsupport::Terminais terminais(kPapel, 8, [&](int) { return arquivo; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        // The file is opened anew after every helper has finished, and read through the embedded
        // connection.
        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        const auto um = [&](const QString& sql) { return conexao->execute(sql).fields(0).toInt(); };
        const int total = 8 * kLinhasPorTerminal;
        QCOMPARE(um(u"SELECT COUNT(*) FROM Process_Flow_Report"_s), total);
        // 800 distinct codes whose highest is X000000800 means the codes X000000001 to X000000800
        // were each used once, with no gap.
        QCOMPARE(um(u"SELECT COUNT(DISTINCT flcr_id) FROM Process_Flow_Report"_s), total);
        QCOMPARE(conexao->execute(u"SELECT MAX(flcr_id) FROM Process_Flow_Report"_s).fields(0).toString(),
                 u"X000000800"_s);
        // Likewise, positions 1 to 800 of LOTE1 each appear exactly once.
        QCOMPARE(um(u"SELECT COUNT(DISTINCT flcr_order) FROM Process_Flow_Report"_s), total);
        QCOMPARE(um(u"SELECT MAX(flcr_order) FROM Process_Flow_Report"_s), total);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A non-empty variable means this process was started as a helper: it inserts its rows and
    // exits with their result, without running any test.
    const QString arquivo = qEnvironmentVariable(kPapel);
    if (!arquivo.isEmpty())
        return inserir_linhas_no_arquivo(arquivo);
    TestFichaCirculante test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ficha_circulante.moc"
