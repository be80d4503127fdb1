// Service orders: the next document number in each database's format, and the order row as a
// save writes it (number and branch on insert, the trimmed, unchanged and NULL columns, an
// update that keeps the number).
#include "core/mod_Coletor.h"
#include "platform/db/Clock.h"
#include "production/Cls_Ordem_Servico.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

class TestOrdemServico : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Reads one column expression of the OS row with the given key as text, which lets a check
    // join several columns with '|' and compare them in a single string.
    QString campo(const QString& expressao, const QString& chave)
    {
        return db->raw_text(u"SELECT %1 FROM OS WHERE oser_pkey = '%2'"_s.arg(expressao, chave));
    }
    // Returns the key of the one OS row, so it is only meaningful while each save test has written
    // exactly one order.
    QString unica_chave() { return db->raw_text(u"SELECT oser_pkey FROM OS"_s); }

private slots:
    // Each test starts on a fresh database, so rows inserted by one data row never change the
    // numbering expected in the next.
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup()
    {
        db.reset();
        // The database name picks the numbering format, so it is cleared here to keep one test's
        // format from reaching the next.
        mod_Coletor::gsDatabase_Name.clear();
    }

    void numeracao_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("filial");
        QTest::addColumn<QString>("cliente");
        // "branch:number" of the orders already stored.
        QTest::addColumn<QStringList>("gravados");
        // Codes already reserved in KYX_CodeAllocation; by the rows below, only the JNQ_SOLVANE
        // format consults them.
        QTest::addColumn<QStringList>("alocados");
        QTest::addColumn<QString>("esperado");

        const QStringList nada;
        // With an empty branch the number comes back empty even when orders exist and a customer
        // is given; numeracao also checks that no command was sent.
        QTest::newRow("filial vazia") << u"PLANTA"_s << QString() << u"CLI12345"_s
                                      << QStringList { u"001:0000000009"_s } << nada << QString();
        QTest::newRow("filial vazia, formato do cliente")
            << u"KOVANTIS"_s << QString() << u"CLI12345"_s << nada << nada << QString();
        // 1234526001 is the prefix 12345, then 26, then sequence 001; neither stored number shares
        // both parts (the first has 25, the second starts 99123), so the sequence restarts at 001.
        QTest::newRow("cliente: primeiro do ano")
            << u"KOVANTIS"_s << u"001"_s << u"CLI12345"_s << QStringList { u"002:1234525007"_s, u"001:9912326004"_s }
            << nada << u"1234526001"_s;
        // The largest sequence sharing both parts is 004, found on branch 002, giving 005: the
        // branch passed in does not limit the customer format.
        QTest::newRow("cliente: seguinte, em qualquer filial")
            << u"KOVANTIS"_s << u"001"_s << u"CLI12345"_s << QStringList { u"002:1234526004"_s, u"001:1234526002"_s }
            << nada << u"1234526005"_s;
        // The sequence after 999 is 1000, written in full, so the number grows to eleven
        // characters instead of wrapping.
        QTest::newRow("cliente: depois de 999, onze caracteres")
            << u"KOVANTIS"_s << u"001"_s << u"CLI12345"_s << QStringList { u"001:1234526999"_s } << nada
            << u"12345261000"_s;
        // The next candidate 12345261000 is already stored, so it is passed over and 1001 is
        // returned.
        QTest::newRow("cliente: número existente saltado")
            << u"KOVANTIS"_s << u"001"_s << u"CLI12345"_s << QStringList { u"001:1234526999"_s, u"001:12345261000"_s }
            << nada << u"12345261001"_s;
        // Without a customer the KOVANTIS format falls back to the plain ten-digit branch maximum
        // plus one.
        QTest::newRow("cliente vazio: formato padrão")
            << u"KOVANTIS"_s << u"001"_s << QString() << QStringList { u"001:0000000009"_s } << nada << u"0000000010"_s;
        // The first eight characters of branch 001's number, 00000123, go up to 00000124, followed
        // by 01 as in the stored number; branch 002's larger number is not counted.
        QTest::newRow("duas casas da filial")
            << u"JNQ_SOLVANE"_s << u"001"_s << QString() << QStringList { u"001:0000012301"_s, u"002:0000099902"_s }
            << nada << u"0000012401"_s;
        // 0000012401 is already allocated, so the next block, 0000012501, is returned.
        QTest::newRow("duas casas da filial, código alocado")
            << u"JNQ_SOLVANE"_s << u"001"_s << QString() << QStringList { u"001:0000012301"_s }
            << QStringList { u"0000012401"_s } << u"0000012501"_s;
        // Only branch 001's numeric values count: ABC and branch 002's 99 are skipped, so 10
        // becomes 0000000011.
        QTest::newRow("padrão: não numéricos ignorados")
            << u"PLANTA"_s << u"001"_s << QString()
            << QStringList { u"001:0000000009"_s, u"001:ABC"_s, u"001:0000000010"_s, u"002:0000000099"_s } << nada
            << u"0000000011"_s;
        QTest::newRow("padrão: primeira") << u"PLANTA"_s << u"001"_s << QString() << nada << nada << u"0000000001"_s;
        // Numbers are the sequence, a dot and the branch: the largest, 57, gives 58.1.
        QTest::newRow("ponto e filial") << u"BELQON_DORVIA"_s << u"001"_s << QString()
                                        << QStringList { u"001:56.1"_s, u"001:57.1"_s } << nada << u"58.1"_s;
        // Branch 010 appears as 10 after the dot, and with no stored order the sequence starts at
        // 1.
        QTest::newRow("ponto e filial 010") << u"BELQON_DORVIA"_s << u"010"_s << QString() << nada << nada << u"1.10"_s;
        // This format is still chosen for a lowercase name with a suffix, unlike the two rows that
        // follow, where a case change alone falls back to the default format.
        QTest::newRow("ponto e filial: nome mais longo, minúsculo")
            << u"belqon_dorvia_2"_s << u"001"_s << QString() << QStringList { u"001:56.1"_s } << nada << u"57.1"_s;
        QTest::newRow("duas casas: só o nome exato") << u"jnq_solvane"_s << u"001"_s << QString()
                                                     << QStringList { u"001:0000012301"_s } << nada << u"0000012302"_s;
        QTest::newRow("cliente: só o nome exato")
            << u"Kovantis"_s << u"001"_s << u"CLI12345"_s << nada << nada << u"0000000001"_s;
    }

    void numeracao()
    {
        QFETCH(QString, banco);
        QFETCH(QString, filial);
        QFETCH(QString, cliente);
        QFETCH(QStringList, gravados);
        QFETCH(QStringList, alocados);
        QFETCH(QString, esperado);
        // Each "branch:number" entry becomes an OS row with a new key, split at the first colon.
        for (const QString& g : gravados)
            db->exec(u"INSERT INTO OS (oser_pkey, oser_site, oser_docu_numb) VALUES (NEWID(), '%1', '%2')"_s.arg(
                g.section(u':', 0, 0), g.section(u':', 1)));
        for (const QString& a : alocados)
            db->exec(u"INSERT INTO KYX_CodeAllocation (coda_tabl, coda_code) VALUES ('OS', '%1')"_s.arg(a));
        // Set after the inserts and before the call, because GetDocu_Number picks its format from
        // this name.
        mod_Coletor::gsDatabase_Name = banco;

        // Starts recording the commands sent on the shared connection, so the empty-branch rows
        // can check that none were issued.
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
        QCOMPARE(Cls_Ordem_Servico().GetDocu_Number(filial, cliente), esperado);
        if (filial.isEmpty())
            QCOMPARE(gravadora.comandos, QStringList());
    }

    // The order's number, branch and fixed columns on insert; an update keeps number and
    // branch and rewrites the rest.
    void salvar_inclui_e_altera()
    {
        Cls_Ordem_Servico os;
        os.Oser_abertura(u"2026-03-09"_s);
        os.Oser_Cust_Fkey(u"CLI12345"_s);
        os.Oser_Assunto(u"  RECARGA  "_s);
        // The customer-user set here is not what gets stored: the insert writes 0000000000 in
        // oser_cuse_fkey, as the comparison below shows.
        os.Oser_Cuse_Fkey(u"OUTRO"_s);
        os.Salvarrrr(QString());
        const QString chave = unica_chave();
        QVERIFY(!chave.isEmpty());
        // Number 0000000001 and branch 001 come from the save, the subject is trimmed, and both
        // dates take the fixed test clock rather than the opening date.
        QCOMPARE(campo(u"oser_docu_numb||'|'||oser_site||'|'||oser_cuse_fkey||'|'||oser_assunto||'|'||"
                       u"oser_cust_fkey||'|'||oser_regi_date||'|'||oser_upda_date"_s,
                       chave),
                 u"0000000001|001|0000000000|RECARGA|CLI12345|2026-03-10 08:00:00|2026-03-10 08:00:00"_s);

        // Moving the clock one day and switching the branch shows which columns an update
        // rewrites: only oser_upda_date moves to the 11th, while number, branch and oser_regi_date
        // keep their insert values.
        platform::db::Clock::set_fixed(testsupport::default_now().addDays(1));
        mod_Coletor::gsSite = u"002"_s;
        os.Oser_Assunto(u"REVISAO"_s);
        os.Salvarrrr(chave);
        // Saving with an existing key updates that row instead of adding a second one.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM OS"_s).toInt(), 1);
        QCOMPARE(campo(u"oser_docu_numb||'|'||oser_site||'|'||oser_assunto||'|'||oser_regi_date||'|'||"
                       u"oser_upda_date"_s,
                       chave),
                 u"0000000001|001|REVISAO|2026-03-10 08:00:00|2026-03-11 08:00:00"_s);

        // An unknown key writes nothing.
        os.Salvarrrr(u"{C0000000-0000-4000-8000-0000000000FF}"_s);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM OS"_s).toInt(), 1);
    }

    void salvar_colunas_data()
    {
        QTest::addColumn<QString>("propriedade");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("coluna");
        // Values are cast to text and NULL is shown as "-", so a column truly holding "-" would
        // read the same as NULL.
        QTest::addColumn<QString>("esperado"); // "-" is NULL

        QTest::newRow("aparado") << u"Oser_Atend_City"_s << u"  SAO PAULO "_s << u"oser_atend_city"_s << u"SAO PAULO"_s;
        QTest::newRow("aparado: memo") << u"Oser_Memo"_s << u" linha "_s << u"oser_memo"_s << u"linha"_s;
        QTest::newRow("sem mudança: contato")
            << u"Oser_Atend_Contato"_s << u" ANA "_s << u"oser_atend_contato"_s << u" ANA "_s;
        QTest::newRow("sem mudança: cliente") << u"Oser_Cust_Fkey"_s << u" C1 "_s << u"oser_cust_fkey"_s << u" C1 "_s;
        // An empty foreign key is written as NULL, not as an empty string.
        QTest::newRow("motivo vazio nulo") << u"Oser_Moty_Fkey"_s << QString() << u"oser_moty_fkey"_s << u"-"_s;
        QTest::newRow("motivo") << u"Oser_Moty_Fkey"_s << u"M1"_s << u"oser_moty_fkey"_s << u"M1"_s;
        QTest::newRow("talão vazio nulo") << u"Oser_Tall_Fkey"_s << QString() << u"oser_tall_fkey"_s << u"-"_s;
        QTest::newRow("encerramento vazio nulo")
            << u"Oser_Encerramento"_s << QString() << u"oser_encerramento"_s << u"-"_s;
        // A date-only value is stored with time 00:00:00.
        QTest::newRow("encerramento") << u"Oser_Encerramento"_s << u"2026-03-11"_s << u"oser_encerramento"_s
                                      << u"2026-03-11 00:00:00"_s;
        // A value of only blanks counts as empty and becomes NULL.
        QTest::newRow("previsão em branco nula")
            << u"Oser_Previsao_Atendimento"_s << u"   "_s << u"oser_previsao_atendimento"_s << u"-"_s;
        // This value is read as day/month/year: 12/03/2026 becomes the 12th of March.
        QTest::newRow("previsão") << u"Oser_Previsao_Atendimento"_s << u"12/03/2026"_s << u"oser_previsao_atendimento"_s
                                  << u"2026-03-12 00:00:00"_s;
        // Without a product, serial number and lot are written as NULL even when they are set.
        QTest::newRow("sem produto: série nula")
            << u"Oser_Prod_Seri_Numb"_s << u"S1"_s << u"oser_prod_seri_numb"_s << u"-"_s;
        QTest::newRow("sem produto: lote nulo") << u"Oser_Prod_Lote"_s << u"L1"_s << u"oser_prod_lote"_s << u"-"_s;
        QTest::newRow("sem produto") << u"Oser_Prod_Fkey"_s << QString() << u"oser_prod_fkey"_s << u"-"_s;
        // 12.34567 is stored as 12.345: digits past the third decimal are dropped, not rounded,
        // since rounding would give 12.346.
        QTest::newRow("valor: três casas") << u"Oser_Valu"_s << u"12.34567"_s << u"oser_valu"_s << u"12.345"_s;
        QTest::newRow("garantia") << u"Oser_Garantia"_s << u"1"_s << u"oser_garantia"_s << u"1"_s;
    }

    void salvar_colunas()
    {
        QFETCH(QString, propriedade);
        QFETCH(QString, valor);
        QFETCH(QString, coluna);
        QFETCH(QString, esperado);
        using Definir = std::function<void(Cls_Ordem_Servico&, const QString&)>;
        // Maps each data row's property name to its setter; the value is converted for the numeric
        // and the flag properties.
        const std::map<QString, Definir> propriedades {
            { u"Oser_Atend_City"_s, [](auto& os, const QString& v) { os.Oser_Atend_City(v); } },
            { u"Oser_Memo"_s, [](auto& os, const QString& v) { os.Oser_Memo(v); } },
            { u"Oser_Atend_Contato"_s, [](auto& os, const QString& v) { os.Oser_Atend_Contato(v); } },
            { u"Oser_Cust_Fkey"_s, [](auto& os, const QString& v) { os.Oser_Cust_Fkey(v); } },
            { u"Oser_Moty_Fkey"_s, [](auto& os, const QString& v) { os.Oser_Moty_Fkey(v); } },
            { u"Oser_Tall_Fkey"_s, [](auto& os, const QString& v) { os.Oser_Tall_Fkey(v); } },
            { u"Oser_Encerramento"_s, [](auto& os, const QString& v) { os.Oser_Encerramento(v); } },
            { u"Oser_Previsao_Atendimento"_s, [](auto& os, const QString& v) { os.Oser_Previsao_Atendimento(v); } },
            { u"Oser_Prod_Seri_Numb"_s, [](auto& os, const QString& v) { os.Oser_Prod_Seri_Numb(v); } },
            { u"Oser_Prod_Lote"_s, [](auto& os, const QString& v) { os.Oser_Prod_Lote(v); } },
            { u"Oser_Prod_Fkey"_s, [](auto& os, const QString& v) { os.Oser_Prod_Fkey(v); } },
            { u"Oser_Valu"_s, [](auto& os, const QString& v) { os.Oser_Valu(v.toDouble()); } },
            { u"Oser_Garantia"_s, [](auto& os, const QString& v) { os.Oser_Garantia(v == u"1"_s); } },
        };
        Cls_Ordem_Servico os;
        os.Oser_abertura(u"2026-03-09"_s);
        // at() throws for a name missing from the map, so every data row must use one of the names
        // above.
        propriedades.at(propriedade)(os, valor);
        os.Salvarrrr(QString());
        QCOMPARE(campo(u"IFNULL(CAST(%1 AS TEXT), '-')"_s.arg(coluna), unica_chave()), esperado);
    }

    // With a product, its serial number goes unchanged and its lot trimmed.
    void salvar_produto_serie_lote()
    {
        Cls_Ordem_Servico os;
        os.Oser_abertura(u"2026-03-09"_s);
        os.Oser_Prod_Fkey(u"EXT01"_s);
        os.Oser_Prod_Seri_Numb(u" S1 "_s);
        os.Oser_Prod_Lote(u" L1 "_s);
        os.Salvarrrr(QString());
        // Serial keeps both spaces while the lot loses them, unlike the NULLs written for both
        // when no product is set.
        QCOMPARE(campo(u"oser_prod_fkey||'|'||oser_prod_seri_numb||'|'||oser_prod_lote"_s, unica_chave()),
                 u"EXT01| S1 |L1"_s);
    }

    // On a SQL Server the largest number and the probes are read under locks held to the end of
    // the transaction that writes the row.
    void salvar_trava_leituras_no_servidor_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QStringList>("trechos");
        // Each fragment names a query of the chosen format: the numeric maximum, the customer
        // maximum and its exists probe, or the eight-character block and the allocation table.
        QTest::newRow("padrão") << u"PLANTA"_s << QStringList { u"CAST(oser_docu_numb AS NUMERIC(20,4))"_s };
        QTest::newRow("cliente") << u"KOVANTIS"_s
                                 << QStringList { u"MAX(RIGHT(oser_docu_numb, 3))"_s, u"WHERE oser_docu_numb = ?"_s };
        QTest::newRow("duas casas") << u"JNQ_SOLVANE"_s
                                    << QStringList { u"LEFT(oser_docu_numb, 8)"_s, u"KYX_CodeAllocation"_s };
    }

    void salvar_trava_leituras_no_servidor()
    {
        QFETCH(QString, banco);
        QFETCH(QStringList, trechos);
        mod_Coletor::gsDatabase_Name = banco;
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada(true);
        Cls_Ordem_Servico os;
        os.Oser_abertura(u"2026-03-09"_s);
        os.Oser_Cust_Fkey(u"CLI12345"_s);
        os.Salvarrrr(QString());
        for (const QString& trecho : trechos) {
            const QStringList achados = testsupport::comandos_com(gravadora, trecho);
            // A fragment that matches no recorded command fails here, so each listed query must
            // actually run during the save.
            QVERIFY2(!achados.isEmpty(), qPrintable(trecho));
            for (const QString& comando : achados) {
                // Every matching command, not just the first, must carry the "[T] " prefix and the
                // UPDLOCK, HOLDLOCK hint.
                QVERIFY2(comando.startsWith(u"[T] "_s), qPrintable(comando));
                QVERIFY2(comando.contains(u"WITH (UPDLOCK, HOLDLOCK)"_s), qPrintable(comando));
            }
        }
        // value(0) gives an empty string when no insert was recorded, so a missing insert fails
        // this check too.
        QVERIFY(testsupport::comandos_com(gravadora, u"INSERT INTO OS"_s).value(0).startsWith(u"[T] "_s));
    }

    // The branch's maximum goes along its part of the index, the customer's numbers along a
    // range of the number index: no read of the whole table.
    void numeracao_le_pelos_indices_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("indice");
        QTest::newRow("filial") << u"SELECT MAX(CAST(oser_docu_numb AS NUMERIC(20,4))) FROM OS WHERE oser_site = ? AND "
                                   u"ISNUMERIC(oser_docu_numb) = 1"_s
                                << u"IX_OS_oser_site_oser_docu_numb"_s;
        // The two range bounds let the number index serve the read, while the LEFT and SUBSTRING
        // tests keep only the customer prefix and the two-character part.
        QTest::newRow("cliente") << u"SELECT MAX(RIGHT(oser_docu_numb, 3)) FROM OS WHERE oser_docu_numb >= ? AND "
                                    u"oser_docu_numb <= ? AND LEFT(oser_docu_numb, 5) = ? AND "
                                    u"SUBSTRING(oser_docu_numb, 6, 2) = ?"_s
                                 << u"IX_OS_oser_docu_numb"_s;
    }

    void numeracao_le_pelos_indices()
    {
        QFETCH(QString, consulta);
        QFETCH(QString, indice);
        // The query is planned, not run, so no data is needed.
        const QString plano = testsupport::query_plan(db->connection(), consulta).join(u'\n');
        QVERIFY2(plano.contains(indice), qPrintable(plano));
        // A plan line that scans OS is accepted only when it uses an index; a plain scan of the
        // whole table fails.
        QVERIFY2(!plano.contains(u"SCAN OS"_s) || plano.contains(u"USING"_s), qPrintable(plano));
    }
};

// Runs the tests without a GUI application, since only the database and the order class are
// exercised.
QTEST_GUILESS_MAIN(TestOrdemServico)

#include "tst_ordem_servico.moc"
