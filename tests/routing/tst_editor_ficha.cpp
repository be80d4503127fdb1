// The routing-sheet editor's rules: the route list and its groups, carrying ticked activities to
// the sheet, moving, deleting and restarting, a new equipment, the label groups and the print
// selections; a failure at each statement of every change, and two programs on one file (this
// executable started again as a helper).
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "routing/Editor_Ficha.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace ficha_circulante;

namespace {

// Fixed keys for the one order, two batches, two activities and one route. ORDEM, TORNEAR and
// FRESAR are also written out in preparar_base's SQL, so a change here must be made there too.
const QString ORDEM = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString LOTE1 = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString LOTE2 = u"{A0000000-0000-4000-8000-000000000002}"_s;
const QString TORNEAR = u"{C0000000-0000-4000-8000-000000000001}"_s;
const QString FRESAR = u"{C0000000-0000-4000-8000-000000000002}"_s;
const QString ROTA1 = u"{D0000000-0000-4000-8000-000000000001}"_s;

// Environment variable that turns this executable into a helper program. Its value is "role|file"
// or "role|file|batch", and trabalhar splits it.
constexpr const char* kPapel = "TST_EDITOR_FICHA_PAPEL";

// One ticked activity for product EIXO on equipment 030001 with route ROTA1. Only the activity and
// time vary, so tests can tell rows apart and check how the time is written.
Atividade_Marcada atividade(const QString& oper, double tempo = 1.5)
{
    return { u"EIXO"_s, u"030001"_s, oper, tempo, u"Tornear"_s, ROTA1 };
}

// Seeds the product, activity, equipment and order rows that the commands look up. The statement
// runner is passed in so the same rows go into the shared test database and into two_terminals'
// file. The spaces in ' Tornear ' let route_list check that descriptions come back trimmed.
void preparar_base(const std::function<void(const QString&)>& exec)
{
    exec(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES ('EIXO', 'Eixo'), ('BUCHA', 'Bucha')"_s);
    exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_bloqueio) VALUES "
         u"('{C0000000-0000-4000-8000-000000000001}', 1, ' Tornear ', 0), "
         u"('{C0000000-0000-4000-8000-000000000002}', 2, 'Fresar', 0)"_s);
    exec(u"INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo) VALUES ('030001', 'Torno', 'CNC'), "
         u"('030002', 'Torno 2', NULL), ('030003', 'Fresa', NULL)"_s);
    exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_prod_fkey) VALUES "
         u"(1, '{B0000000-0000-4000-8000-000000000001}', 'EIXO')"_s);
}

// Each helper program adds twenty activities to the first batch, or prepares the labels of
// the batch it is given.
int trabalhar(const QString& papel)
{
    // Part 0 picks the work ("levar", or anything else for labels), part 1 is the database file
    // given to trabalhar_como_terminal, and part 2 is the batch, used only for labels. Whatever
    // trabalhar_como_terminal returns becomes the helper's exit code through main.
    const QStringList partes = papel.split(u'|');
    return testsupport::trabalhar_como_terminal(partes.at(1), [&] {
        // Each call carries a single activity. Two helpers looping at once must therefore produce
        // 40 rows whose positions and scan codes two_terminals expects to be distinct, 1 to 40.
        if (partes.at(0) == u"levar"_s) {
            for (int i = 0; i < 20; ++i)
                Levar_Para_Ficha(ORDEM, LOTE1, { atividade(TORNEAR) });
        } else {
            // Twenty repetitions make the two helpers' runs overlap on the label table. The final
            // count per batch is still that of a single preparation.
            for (int i = 0; i < 20; ++i)
                Preparar_Etiquetas(partes.at(2));
        }
    });
}

} // namespace

// Each test row gets a fresh shared database, seeded in init and dropped in cleanup. The private
// helpers insert fixture rows and read state back as text for comparison.
class TestEditorFicha : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    // Runs one statement on the shared connection with positional ? parameters and discards the
    // result.
    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    // First column of the first row as an integer, used for counts and single values.
    int inteiro(const QString& sql) { return db->scalar(sql).toInt(); }

    // Adds one route on equipment 030001 with a new key. A null grupo is bound as SQL NULL rather
    // than as empty text, so Grupos_De_Rota lists it as the null entry.
    void rota(const QString& codigo, const QString& oper, const QString& grupo, double tempo,
              const QString& produto = u"EIXO"_s)
    {
        exec(u"INSERT INTO Process_Flow (prfl_pkey, prfl_child_prod_fkey, prfl_oper_fkey, prfl_ouqu_fkey, "
             u"prfl_oper_code, prfl_tempo_padrao, prfl_grupo) VALUES (NEWID(), ?, ?, '030001', ?, ?, ?)"_s,
             { produto, oper, codigo, tempo, grupo.isNull() ? QVariant() : QVariant(grupo) });
    }

    // Adds a sheet row of order ORDEM with activity TORNEAR. The operation code is ten times the
    // position (position 3 gets "30"), which lets ficha() show whether a move kept the code with
    // the slot or with the row.
    void linha(const QString& id, int ordem, int sequencia = 0, const QString& lote = LOTE1)
    {
        exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
             u"flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_id, flcr_order, flcr_sequencia) "
             u"VALUES (NEWID(), ?, ?, 'EIXO', ?, '030001', ?, ?, ?, ?)"_s,
             { ORDEM, lote, TORNEAR, QString::number(ordem * 10), id, ordem, sequencia });
    }

    // Rows at positions 1..n with scan codes "X" plus a nine-digit padded number. For example,
    // primeiro_id 1 and n 3 give X000000001 to X000000003.
    void linhas(int n, const QString& lote = LOTE1, int primeiro_id = 1)
    {
        for (int i = 1; i <= n; ++i)
            linha(u"X%1"_s.arg(primeiro_id + i - 1, 9, 10, QChar(u'0')), i, 0, lote);
    }

    QString chave(const QString& id)
    {
        // The scan code is pasted into the SQL, so it must be one of the test's own fixed codes.
        return db->scalar(u"SELECT flcr_pkey FROM Process_Flow_Report WHERE flcr_id = '%1'"_s.arg(id)).toString();
    }

    // The batch's sheet as "scan code:order:code" by position, then scan code.
    QString ficha(const QString& lote = LOTE1)
    {
        // Two rows read as "X000000001:1:10 X000000002:2:20". An empty batch compares equal to
        // QString(), which restart_and_delete_leave_appointments relies on.
        return db->raw_text(u"SELECT GROUP_CONCAT(t, ' ') FROM (SELECT flcr_id || ':' || flcr_order || ':' || "
                            u"flcr_oper_code AS t FROM Process_Flow_Report WHERE flcr_prom_fkey = '%1' "
                            u"ORDER BY flcr_order, flcr_id)"_s.arg(lote));
    }

    // Everything the commands may write, for comparing before and after a failure.
    QString tudo()
    {
        // Joins every sheet row's key, code, position, operation, equipment, time and label group,
        // then the item ids, then the label rows, with '|' between the three parts. Any write,
        // even one that changes only a time or a group number, alters the text.
        return db->raw_text(
            u"SELECT (SELECT GROUP_CONCAT(flcr_pkey || flcr_id || flcr_order || flcr_oper_code || "
            u"IFNULL(flcr_ouqu_fkey, '') || flcr_tempo_padrao || IFNULL(flcr_grupo_etiqueta, ''), ',') "
            u"FROM Process_Flow_Report) || '|' || "
            u"(SELECT IFNULL(GROUP_CONCAT(flcri_id, ','), '') FROM Process_Flow_Report_Item) || '|' || "
            u"(SELECT IFNULL(GROUP_CONCAT(ordem_etiquetas || prom_pkey, ','), '') FROM Report_Product_Etiquetas)"_s);
    }

private slots:
    // Runs before every data row, so no row sees another row's writes.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        preparar_base([&](const QString& sql) { exec(sql); });
    }
    void cleanup() { db.reset(); }

    void route_list_data()
    {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QStringList>("codigos");
        QTest::addColumn<double>("total");
        // Totals use times as the list returns them, cut to two decimals. Every group gives 1.99 +
        // 3 + 4 + 5.5 + 2 = 16.49; SOLDA holds 20 (1.99) and 1A (2), giving 3.99.
        QTest::newRow("every group") << GRUPO_TODOS << QStringList { u"10"_s, u"20"_s, u"100"_s, u"1A"_s, u"B"_s }
                                     << 16.49;
        QTest::newRow("one group") << u"SOLDA"_s << QStringList { u"20"_s, u"1A"_s } << 3.99;
        // A quote plus an always-true condition must match nothing. Were the text pasted into SQL,
        // every route would be listed.
        QTest::newRow("quote in the group") << u"X' OR '1'='1"_s << QStringList {} << 0.0;
    }

    // Codes of digits only by value ("100" after "20"), the others after them by text; a group
    // lists its own activities; the group's text is a value, never SQL.
    void route_list()
    {
        QFETCH(QString, grupo);
        QFETCH(QStringList, codigos);
        QFETCH(double, total);
        // Routes are inserted out of code order, so the order observed comes from the list's own
        // sorting.
        rota(u"20"_s, TORNEAR, u"SOLDA"_s, 1.999);
        rota(u"100"_s, FRESAR, u"USINAGEM"_s, 3);
        rota(u"B"_s, TORNEAR, QString(), 4);
        rota(u"10"_s, TORNEAR, u"USINAGEM"_s, 5.5);
        rota(u"1A"_s, TORNEAR, u"SOLDA"_s, 2);
        // Same code and group but product BUCHA. The list must filter by product, so "10" appears
        // once and its time 9 is not summed.
        rota(u"10"_s, TORNEAR, u"SOLDA"_s, 9, u"BUCHA"_s);
        QStringList lidos;
        double soma = 0;
        for (const auto& r : Rotas_Do_Produto(u"EIXO"_s, grupo)) {
            lidos << r.prfl_oper_code;
            soma += r.prfl_tempo_padrao;
            QCOMPARE(r.oper_desc.startsWith(u' '), false);
        }
        QCOMPARE(lidos, codigos);
        QCOMPARE(soma, total); // 1.999 is cut to 1.99, as the list shows it
        // An unknown product gives an empty list rather than an error.
        QVERIFY(Rotas_Do_Produto(u"PINO"_s, GRUPO_TODOS).empty());
        // Distinct groups across all products, sorted, with the null group first. BUCHA's SOLDA
        // adds no second entry.
        QCOMPARE(Grupos_De_Rota(), (QStringList { QString(), u"SOLDA"_s, u"USINAGEM"_s }));
    }

    void route_list_reads_by_index()
    {
        for (const QString& sql :
             { u"SELECT prfl_pkey FROM Process_Flow WHERE prfl_child_prod_fkey = 'EIXO' AND prfl_grupo = 'A'"_s,
               u"SELECT DISTINCT prfl_grupo FROM Process_Flow ORDER BY prfl_grupo"_s,
               u"SELECT ordem_etiquetas FROM Report_Product_Etiquetas WHERE prom_pkey = 'x'"_s }) {
            const QStringList plano = testsupport::query_plan(db->connection(), sql);
            // The schema must give each statement shape an index: route by product and group,
            // distinct groups, and the label table by batch.
            QVERIFY2(plano.join(u'\n').contains(u"INDEX"_s), qPrintable(plano.join(u'\n')));
        }
    }

    // Every statement of the commands reads the sheet, routes and label table by an index, and
    // the reads that decide a write hold what they read on a server, inside the level.
    void statements_read_by_index_and_hold_their_reads()
    {
        // One route and three rows give every command something to read and write, so each of its
        // statement paths gets recorded.
        rota(u"10"_s, TORNEAR, u"SOLDA"_s, 1);
        linhas(3);
        // From here on, statements run on the shared connection are collected in
        // gravadora.comandos. gravadora.interna() is the connection used below to explain them.
        auto& gravadora = testsupport::gravar_conexao_compartilhada(true);
        Rotas_Do_Produto(u"EIXO"_s, u"SOLDA"_s);
        Levar_Para_Ficha(ORDEM, LOTE1, { atividade(TORNEAR) });
        Mover_Atividade(LOTE1, chave(u"X000000002"_s), true);
        Atualizar_Equipamento(chave(u"X000000002"_s), u"030002"_s, 2);
        Preparar_Etiquetas(LOTE1);
        Excluir_Atividade(LOTE1, chave(u"X000000003"_s));
        Reiniciar_Ficha(LOTE1);
        // Requiring more than ten recorded statements keeps the loop from passing on an empty
        // record.
        QVERIFY(gravadora.comandos.size() > 10);
        for (const QString& sql : gravadora.comandos) {
            if (!sql.contains(u"Process_Flow"_s) && !sql.contains(u"Report_Product_Etiquetas"_s))
                continue;
            // A whole-table or whole-index walk reads "SCAN <table>" (with or without an index).
            const QString plano = testsupport::query_plan(gravadora.interna(), sql).join(u' ') + u' ';
            // ERRO in the plan means the statement could not be explained; the failure message
            // shows the statement and plan.
            QVERIFY2(!plano.contains(u"ERRO"_s), qPrintable(sql + u" -> "_s + plano));
            for (const QString& tabela : { u"Process_Flow_Report"_s, u"Report_Product_Etiquetas"_s, u"Process_Flow"_s })
                QVERIFY2(!plano.contains(u"SCAN "_s + tabela + u' '), qPrintable(sql + u" -> "_s + plano));
        }
        // Each of these three reads decides a later write. Each must be recorded exactly once,
        // carry the "[T] " mark and hold its rows with UPDLOCK, HOLDLOCK.
        for (
            const QString& trecho :
            { u"SELECT flcr_order, flcr_sequencia"_s, u"WHERE flcr_prom_fkey = ? AND flcr_sequencia = ?"_s,
              u"SELECT flcr_pkey FROM Process_Flow_Report WITH (UPDLOCK, HOLDLOCK) WHERE flcr_prom_fkey = ? ORDER"_s }) {
            const QStringList achados = testsupport::comandos_com(gravadora, trecho);
            QCOMPARE(achados.size(), 1);
            QVERIFY2(achados.first().startsWith(u"[T] "_s) && achados.first().contains(u"WITH (UPDLOCK, HOLDLOCK)"_s),
                     qPrintable(achados.first()));
        }
    }

    void carry_to_sheet_data()
    {
        // existentes is the number of rows already on the batch, marcadas the number of ticked
        // activities, and esperado the new rows as "position:code".
        QTest::addColumn<int>("existentes");
        QTest::addColumn<int>("marcadas");
        QTest::addColumn<QString>("esperado");
        // New rows continue after the last position, with ten times the position as code: 8:80,
        // 9:90, 10:100.
        QTest::newRow("after order 7") << 7 << 3 << u"8:80 9:90 10:100"_s;
        QTest::newRow("empty sheet") << 0 << 1 << u"1:10"_s;
        // Nothing ticked writes nothing, so the read of positions above 2 gives empty text.
        QTest::newRow("nothing ticked") << 2 << 0 << QString();
    }

    void carry_to_sheet()
    {
        QFETCH(int, existentes);
        QFETCH(int, marcadas);
        QFETCH(QString, esperado);
        linhas(existentes);
        // X000000050 on the other batch is the highest scan code. The first carried row must get
        // X000000051, so new codes follow the highest in the whole table, while positions ignore
        // the other batch.
        linha(u"X000000050"_s, 1, 0, LOTE2);
        std::vector<Atividade_Marcada> lista;
        for (int i = 0; i < marcadas; ++i)
            lista.push_back(atividade(i % 2 ? FRESAR : TORNEAR, 1.259 + i));
        // 1.259 is written as listed, 1.25.
        Levar_Para_Ficha(ORDEM, LOTE1, lista);
        const QString novos = db->raw_text(
            u"SELECT IFNULL(GROUP_CONCAT(t, ' '), '') FROM (SELECT flcr_order || ':' || flcr_oper_code AS t FROM "
            u"Process_Flow_Report WHERE flcr_order > %1 AND flcr_prom_fkey = '%2' ORDER BY flcr_order)"_s
                .arg(existentes)
                .arg(LOTE1));
        QCOMPARE(novos, esperado);
        // In list order, each with its own new scan code, its route, and the time as listed.
        QCOMPARE(inteiro(u"SELECT COUNT(DISTINCT flcr_id) FROM Process_Flow_Report"_s), existentes + marcadas + 1);
        if (marcadas > 0) {
            QCOMPARE(
                db->scalar(
                      u"SELECT flcr_tempo_padrao FROM Process_Flow_Report WHERE flcr_order = %1 AND flcr_prom_fkey = '%2'"_s
                          .arg(existentes + 1)
                          .arg(LOTE1))
                    .toDouble(),
                1.25);
            QCOMPARE(
                db->scalar(u"SELECT flcr_id FROM Process_Flow_Report WHERE flcr_order = %1 AND flcr_prom_fkey = '%2'"_s
                               .arg(existentes + 1)
                               .arg(LOTE1))
                    .toString(),
                u"X000000051"_s);
            // Each carried row keeps the route key from its ticked activity and the order key.
            QCOMPARE(inteiro(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_prfl_fkey = '%1' AND "
                             u"flcr_pror_fkey = '%2'"_s.arg(ROTA1, ORDEM)),
                     marcadas);
        }
    }

    void blank_keys_are_refused()
    {
        linhas(2);
        const QString antes = tudo();
        // Each call has one blank or malformed key: a space-only or empty batch, a null order, an
        // empty row key, or batch text that is not a key.
        const std::vector<std::function<void()>> chamadas {
            [] { Levar_Para_Ficha(ORDEM, u" "_s, { atividade(TORNEAR) }); },
            [] { Levar_Para_Ficha(QString(), LOTE1, { atividade(TORNEAR) }); },
            [] { Mover_Atividade(QString(), u"x"_s, true); },
            [] { Excluir_Atividade(LOTE1, QString()); },
            [] { Reiniciar_Ficha(u""_s); },
            [] { Preparar_Etiquetas(QString()); },
            [] { Preparar_Etiquetas(u"' OR 1=1 --"_s); },
            [] { Atualizar_Equipamento(QString(), u"030002"_s, 1); },
        };
        for (const auto& chamada : chamadas)
            QVERIFY_THROWS_EXCEPTION(platform::Error, chamada());
        // The unchanged snapshot shows that no call wrote anything before throwing.
        QCOMPARE(tudo(), antes);
    }

    // Delete 3 of 1-5, a move into the gap changes nothing, the next added goes after the last;
    // moving 2 up swaps orders and codes.
    void delete_and_move()
    {
        linhas(5);
        // The delete leaves a gap at position 3; the rows after it are not renumbered.
        QVERIFY(Excluir_Atividade(LOTE1, chave(u"X000000003"_s)));
        QCOMPARE(ficha(), u"X000000001:1:10 X000000002:2:20 X000000004:4:40 X000000005:5:50"_s);
        // X4 moving up finds no row at position 3, so it returns false and nothing moves.
        QVERIFY(!Mover_Atividade(LOTE1, chave(u"X000000004"_s), true));
        // A row key paired with the wrong batch is refused by returning false, not by throwing.
        QVERIFY(!Excluir_Atividade(LOTE2, chave(u"X000000004"_s))); // not that batch's row
        Levar_Para_Ficha(ORDEM, LOTE1, { atividade(TORNEAR) });
        // The new row takes 6, one past the highest position. A count of remaining rows would have
        // given 5.
        QCOMPARE(inteiro(u"SELECT flcr_order FROM Process_Flow_Report WHERE flcr_id = 'X000000006'"_s), 6);
        QVERIFY(Mover_Atividade(LOTE1, chave(u"X000000002"_s), true));
        // Moving X2 up swaps it with X1, and the codes stay with the slots. The first 31
        // characters are two entries of 15 plus a space.
        QCOMPARE(ficha().left(31), u"X000000002:1:10 X000000001:2:20"_s);
        QVERIFY(Mover_Atividade(LOTE1, chave(u"X000000002"_s), false));
        QCOMPARE(ficha().left(31), u"X000000001:1:10 X000000002:2:20"_s);
        // The first row cannot move up and the last cannot move down; both return false.
        QVERIFY(!Mover_Atividade(LOTE1, chave(u"X000000001"_s), true));
        QVERIFY(!Mover_Atividade(LOTE1, chave(u"X000000006"_s), false));
    }

    // A main-route row next to a rework-sequence row of the adjacent order does not swap with
    // it; of two rows of the neighbour's order in the sequence, the first by scan code moves.
    void move_stays_in_its_sequence()
    {
        // Positions 1 and 3 are rework sequence 1; X2 at position 2 is the main route.
        linha(u"X000000001"_s, 1, 1); // rework sequence
        linha(u"X000000002"_s, 2, 0);
        linha(u"X000000003"_s, 3, 1);
        // X2 has no neighbour of its own sequence at 1 or 3, so both moves are refused.
        QVERIFY(!Mover_Atividade(LOTE1, chave(u"X000000002"_s), true));
        QVERIFY(!Mover_Atividade(LOTE1, chave(u"X000000002"_s), false));
        QCOMPARE(ficha(), u"X000000001:1:10 X000000002:2:20 X000000003:3:30"_s);
        // Two main-route rows at position 1, with X5 inserted before X4, so insertion order and
        // scan-code order differ.
        linha(u"X000000005"_s, 1, 0);
        linha(u"X000000004"_s, 1, 0);
        // Of X4 and X5, X4 is first by scan code, so it alone takes position 2 with code 20. X2
        // takes 1 with code 10, and X5 and the rework rows stay.
        QVERIFY(Mover_Atividade(LOTE1, chave(u"X000000002"_s), true));
        QCOMPARE(ficha(), u"X000000001:1:10 X000000002:1:10 X000000005:1:10 X000000004:2:20 X000000003:3:30"_s);
    }

    // The restart empties every sequence of the batch with the items; the appointment that
    // carried a deleted code keeps its rows and code. The single delete leaves the items.
    void restart_and_delete_leave_appointments()
    {
        // Three main rows, rework row X9 at position 1, and X10 on the other batch.
        linhas(3);
        linha(u"X000000009"_s, 1, 1);
        linha(u"X000000010"_s, 1, 0, LOTE2);
        // Items hang from X1, X2 and the other batch's X10.
        exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey, flcri_qtde) VALUES "
             u"(1, ?, 'BUCHA', 1), (2, ?, 'BUCHA', 1), (3, ?, 'BUCHA', 1)"_s,
             { chave(u"X000000001"_s), chave(u"X000000002"_s), chave(u"X000000010"_s) });
        // Appointment rows carrying scan codes X1 and X2 on LOTE1.
        exec(u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_id) VALUES "
             u"(NEWID(), ?, 'X000000001'), (NEWID(), ?, 'X000000002')"_s,
             { LOTE1, LOTE1 });
        QVERIFY(Excluir_Atividade(LOTE1, chave(u"X000000002"_s)));
        // Deleting one row keeps all three items, including X2's.
        QCOMPARE(inteiro(u"SELECT COUNT(*) FROM Process_Flow_Report_Item"_s), 3);
        Reiniciar_Ficha(LOTE1);
        QCOMPARE(ficha(), QString());
        QCOMPARE(ficha(LOTE2), u"X000000010:1:10"_s);
        // The restart removes every LOTE1 row, rework X9 included, and takes the items from 3 to
        // 2, while X10 stays on its batch.
        QCOMPARE(inteiro(u"SELECT COUNT(*) FROM Process_Flow_Report_Item"_s), 2);
        // Both appointments remain, although their scan codes are gone from the sheet.
        QCOMPARE(inteiro(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail WHERE prmd_id IN "
                         u"('X000000001', 'X000000002')"_s),
                 2);
    }

    void equipment_of_the_route()
    {
        // A route keyed ROTA1 with its main equipment plus alternative 2, which has its own time
        // 7.259.
        exec(u"INSERT INTO Process_Flow (prfl_pkey, prfl_child_prod_fkey, prfl_oper_fkey, prfl_ouqu_fkey, "
             u"prfl_tempo_padrao, prfl_ouqu_alter_2_fkey, prfl_tempo_padrao_alter_2) "
             u"VALUES (?, 'EIXO', ?, '030001', 5, '030003', 7.259)"_s,
             { ROTA1, TORNEAR });
        const auto lista = Equipamentos_Da_Rota(ROTA1);
        // Main equipment first, then the alternative. The alternative's description comes from the
        // equipment table and its time is cut to 7.25.
        QCOMPARE(lista.size(), std::size_t(2));
        QCOMPARE(lista[1].ouqu_pkey, u"030003"_s);
        QCOMPARE(lista[1].ouqu_desc, u"Fresa"_s);
        QCOMPARE(lista[1].tempo_padrao, 7.25);
        QVERIFY(Equipamentos_Da_Rota(QString()).empty());
        linhas(1);
        // Sets equipment and time on the row; the next check reads both back.
        Atualizar_Equipamento(chave(u"X000000001"_s), u"030003"_s, 7.25);
        QCOMPARE(db->raw_text(u"SELECT flcr_ouqu_fkey || ' ' || flcr_tempo_padrao FROM Process_Flow_Report"_s),
                 u"030003 7.25"_s);
        // An unknown row key throws rather than quietly updating nothing.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Atualizar_Equipamento(u"{E0000000-0000-4000-8000-000000000001}"_s, u"030003"_s, 1));
    }

    void labels_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("grupos");
        QTest::newRow("none") << 0 << QString();
        // Nine rows per group: 9 rows give 1 group, 10 and 18 give 1 2, 19 gives 1 2 3, and 0 rows
        // give none.
        QTest::newRow("9") << 9 << u"1"_s;
        QTest::newRow("10") << 10 << u"1 2"_s;
        QTest::newRow("18") << 18 << u"1 2"_s;
        QTest::newRow("19") << 19 << u"1 2 3"_s;
    }

    // Groups of nine by position over every sequence; the work table gets this batch's groups,
    // replacing this batch's rows and leaving another batch's.
    void labels()
    {
        QFETCH(int, n);
        QFETCH(QString, grupos);
        linhas(n);
        linha(u"X000000090"_s, 1, 0, LOTE2);
        // One label row per batch: LOTE2's '1' must survive and LOTE1's '7' must be replaced.
        exec(u"INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) VALUES ('1', ?), ('7', ?)"_s,
             { LOTE2, LOTE1 });
        // The key as a caller may hold it, lower case without braces.
        QCOMPARE(Preparar_Etiquetas(LOTE1.mid(1, 36).toLower()), grupos.isEmpty() ? 0 : int(grupos.count(u' ') + 1));
        // The count compared above comes from the spaces in grupos ("1 2 3" gives 3). This read
        // lists LOTE1's label rows in order.
        const QString meus = db->raw_text(u"SELECT IFNULL(GROUP_CONCAT(ordem_etiquetas, ' '), '') FROM (SELECT "
                                          u"ordem_etiquetas FROM Report_Product_Etiquetas WHERE prom_pkey = '%1' "
                                          u"ORDER BY ordem_etiquetas)"_s.arg(LOTE1));
        QCOMPARE(meus, grupos);
        QCOMPARE(inteiro(u"SELECT COUNT(*) FROM Report_Product_Etiquetas WHERE prom_pkey = '%1'"_s.arg(LOTE2)), 1);
        // The row read back starts with a brace, so keys are stored braced although the caller
        // passed one without braces.
        QCOMPARE(db->raw_text(u"SELECT prom_pkey FROM Report_Product_Etiquetas LIMIT 1"_s).startsWith(u'{'), true);
        if (n >= 10) {
            // Positions 9 and 10 sit on either side of the first boundary: 9 is in group 1, 10 in
            // group 2.
            QCOMPARE(inteiro(u"SELECT flcr_grupo_etiqueta FROM Process_Flow_Report WHERE flcr_order = 9 AND "
                             u"flcr_prom_fkey = '%1'"_s.arg(LOTE1)),
                     1);
            QCOMPARE(inteiro(u"SELECT flcr_grupo_etiqueta FROM Process_Flow_Report WHERE flcr_order = 10 AND "
                             u"flcr_prom_fkey = '%1'"_s.arg(LOTE1)),
                     2);
        }
        // The other batch's row gets no group.
        QCOMPARE(
            db->scalar(u"SELECT flcr_grupo_etiqueta FROM Process_Flow_Report WHERE flcr_id = 'X000000090'"_s).isNull(),
            true);
    }

    void formulas()
    {
        // The formula drops the key's braces. With a product it adds a second condition with the
        // quote doubled, so O'NEIL becomes 'O''NEIL'.
        QCOMPARE(Formula_Ficha(LOTE1, QString()),
                 u"{Production_Order_Moviment.Prom_Pkey} = 'A0000000-0000-4000-8000-000000000001'"_s);
        QCOMPARE(Formula_Ficha(LOTE1, u"O'NEIL"_s),
                 u"{Production_Order_Moviment.Prom_Pkey} = 'A0000000-0000-4000-8000-000000000001' AND "
                 u"{Product.prod_pkey} = 'O''NEIL'"_s);
        QCOMPARE(Formula_Etiqueta(LOTE1),
                 u"{report_product_etiquetas.Prom_Pkey} = 'A0000000-0000-4000-8000-000000000001'"_s);
    }

    void failure_at_each_statement_data()
    {
        // Selects which of the five changes this row exercises.
        QTest::addColumn<int>("comando");
        QTest::newRow("carry to sheet") << 0;
        QTest::newRow("move") << 1;
        QTest::newRow("delete") << 2;
        QTest::newRow("restart") << 3;
        QTest::newRow("labels") << 4;
    }

    // Every statement of each change fails in turn: the database stays as it was, and no level
    // is left open; then the change runs through.
    void failure_at_each_statement()
    {
        QFETCH(int, comando);
        // Ten rows, one item and one label row give delete, restart and labels something to
        // remove.
        linhas(10);
        exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey) VALUES (1, ?)"_s,
             { chave(u"X000000001"_s) });
        exec(u"INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) VALUES ('5', ?)"_s, { LOTE1 });
        // The key is taken once, before the loop. Every failed attempt leaves the rows as they
        // were, so the key stays valid.
        const QString k = chave(u"X000000002"_s);
        const std::function<void()> executar = [&] {
            switch (comando) {
            case 0:
                // Three activities, so carrying runs more than one insert and a failure can fall
                // between them.
                Levar_Para_Ficha(ORDEM, LOTE1, { atividade(TORNEAR), atividade(FRESAR), atividade(TORNEAR) });
                break;
            case 1:
                Mover_Atividade(LOTE1, k, true);
                break;
            case 2:
                Excluir_Atividade(LOTE1, k);
                break;
            case 3:
                Reiniciar_Ficha(LOTE1);
                break;
            default:
                Preparar_Etiquetas(LOTE1);
            }
        };
        const QString antes = tudo();
        int falhas = 0;
        // fail_statement(n) sets which statement is made to fail. The loop ends at the first n
        // past the change's last statement, when the change completes without throwing.
        for (int n = 1;; ++n) {
            db->fail_statement(n);
            try {
                executar();
            } catch (const platform::Error& e) {
                QVERIFY2(e.description().startsWith(u"Falha simulada"_s), qPrintable(e.description()));
                // A partial write or a transaction left open would show here on the attempt that
                // failed.
                QCOMPARE(tudo(), antes);
                QCOMPARE(mod_Coletor::gobjConexao->in_transaction(), false);
                ++falhas;
                continue;
            }
            break;
        }
        // At least one failure shows the injection reached the change. The final difference shows
        // the completed run did write.
        QVERIFY(falhas >= 1);
        QVERIFY(tudo() != antes);
    }

    // Two programs add twenty activities each to one batch at once; two others prepare the
    // labels of two batches at once.
    void two_terminals()
    {
        // A file database in a temporary folder, removed when pasta goes out of scope.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        database::create_database(arquivo);
        {
            // This block closes the seeding connection before the helpers start.
            auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
            database::prepare_embedded(*conexao);
            preparar_base([&](const QString& sql) { conexao->execute(sql); });
        }
        // Two copies of this executable, each given "levar|file" through kPapel. esperar collects
        // their failure messages.
        testsupport::Terminais levar(kPapel, 2, [&](int) { return u"levar|"_s + arquivo; });
        QStringList falhas = levar.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        const auto um = [&](const QString& sql) { return conexao->execute(sql).fields(0).toInt(); };
        // Forty rows with forty distinct scan codes and positions exactly 1 to 40: the concurrent
        // carries never shared a position or code.
        QCOMPARE(um(u"SELECT COUNT(*) FROM Process_Flow_Report"_s), 40);
        QCOMPARE(um(u"SELECT COUNT(DISTINCT flcr_id) FROM Process_Flow_Report"_s), 40);
        QCOMPARE(um(u"SELECT COUNT(DISTINCT flcr_order) FROM Process_Flow_Report"_s), 40);
        QCOMPARE(um(u"SELECT MIN(flcr_order) FROM Process_Flow_Report"_s), 1);
        QCOMPARE(um(u"SELECT MAX(flcr_order) FROM Process_Flow_Report"_s), 40);

        // The second batch gets 12 rows of its own: 2 groups beside the first batch's 5.
        conexao->execute(
            u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_prom_fkey, flcr_id, flcr_order) "
            u"SELECT NEWID(), ?, 'Y' + RIGHT(flcr_id, 9), flcr_order FROM Process_Flow_Report WHERE flcr_order <= 12"_s,
            nullptr, { LOTE2 });
        // The connection is closed so it holds nothing while the label helpers run.
        conexao.reset();
        testsupport::Terminais etiquetas(
            kPapel, 2, [&](int i) { return u"etiquetas|"_s + arquivo + u'|' + (i == 0 ? LOTE1 : LOTE2); });
        falhas = etiquetas.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        // Forty rows in groups of nine give 5 groups and twelve rows give 2, each batch keeping
        // only its own rows.
        QCOMPARE(um(u"SELECT COUNT(*) FROM Report_Product_Etiquetas WHERE prom_pkey = '%1'"_s.arg(LOTE1)), 5);
        QCOMPARE(um(u"SELECT COUNT(*) FROM Report_Product_Etiquetas WHERE prom_pkey = '%1'"_s.arg(LOTE2)), 2);
    }
};

// With kPapel set, this process is a helper and returns trabalhar's result as its exit code
// instead of running the tests.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString papel = qEnvironmentVariable(kPapel);
    if (!papel.isEmpty())
        return trabalhar(papel);
    TestEditorFicha test;
    // Records the source path so test data can be found relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_ficha.moc"
