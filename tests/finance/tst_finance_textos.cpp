// History texts expanded for a title, and invoice day records.
#include "core/mod_Coletor.h"
#include "finance/Cls_FinanceMoviment.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exercises two services of Cls_FinanceMoviment. The first is the history builder, which expands @
// placeholders in a free text or in a stored standard history (description plus complement) with
// data from a payable or receivable title. The second is the invoice-day recorder, which writes
// one Invoice_Moviment_Day row for a payable or receivable. init builds a fresh SharedDatabase and
// seeds it with this fixture, and cleanup drops it, so nothing one data row writes reaches the
// next. The fixture's names carry stray spaces, and one description holds a placeholder, so that
// trimming and re-expansion show up in the results.
const QString kFixture = uR"(
INSERT INTO Account_ToPay (topa_pkey, topa_docu_numb, topa_desc, topa_dist_fkey, topa_code, topa_year)
VALUES ('P1', 'NF 1', 'Desc @ANO', 'D1', '000007', '2025');
INSERT INTO Account_ToReceive (tore_pkey, tore_docu_numb, tore_desc, tore_cust_fkey, tore_code, tore_year)
VALUES ('R1', 'R 9', 'Venda', 'C1', '000003', '2024');
INSERT INTO Distributor (dist_pkey, dist_desc) VALUES ('D1', 'Fornecedor X ');
INSERT INTO Customer (cust_pkey, cust_desc) VALUES ('C1', ' Cliente Y');
INSERT INTO historicos_financeiros (hifn_pkey, hifn_desc, hifn_complemento)
VALUES ('H1', ' Pagto @T_NUMERO ', '@MESANO ref '), ('H2', 'Só texto', NULL);
INSERT INTO Cashdesk_Account_Specific (csac_pkey, csac_comp_name) VALUES ('CX-PADRAO', NULL), ('CX-T1', 'TERM1');
)"_s;

} // namespace

class TestFinanceTextos : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        // The database is recreated before each test function and each data row, so the fixture
        // must be executed again every time.
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(kFixture);
    }
    void cleanup() { db.reset(); }

    // hifn picks a stored standard history; when it is empty, texto is expanded instead. natureza
    // 1 reads the title from Account_ToPay and 2 from Account_ToReceive, as the P1 and R1 rows
    // show.
    void history_texts_data()
    {
        QTest::addColumn<QString>("hifn");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("natureza");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("referencia");
        QTest::addColumn<QString>("historico");
        QTest::addColumn<QString>("complemento");
        // With this reference, @ANO becomes 2024, @MESANO becomes 03/2024 and @MESANO-1 becomes
        // 02/2024.
        const QDate marco(2024, 3, 15);
        // Placeholders match regardless of letter case: @t_numero takes topa_docu_numb of P1,
        // which is "NF 1".
        QTest::newRow("letter case") << QString() << u"P1"_s << 1 << u"@t_numero x"_s << marco << u"NF 1 x"_s
                                     << QString();
        // Only the first occurrence of a placeholder is replaced; the second @ANO stays literal.
        QTest::newRow("first only") << QString() << u"P1"_s << 1 << u"@ANO e @ANO"_s << marco << u"2024 e @ANO"_s
                                    << QString();
        QTest::newRow("month before") << QString() << u"P1"_s << 1 << u"@MESANO-1"_s << marco << u"02/2024"_s
                                      << QString();
        // The previous month wraps the year: January 2024 gives 12/2023.
        QTest::newRow("month before in January")
            << QString() << u"P1"_s << 1 << u"@MESANO-1"_s << QDate(2024, 1, 15) << u"12/2023"_s << QString();
        // Both forms in one text must not clash, whichever comes first; @MESANO-1 must not be read
        // as @MESANO followed by "-1".
        QTest::newRow("both months") << QString() << u"P1"_s << 1 << u"@MESANO-1 @mesano"_s << marco
                                     << u"02/2024 03/2024"_s << QString();
        QTest::newRow("both months, other order")
            << QString() << u"P1"_s << 1 << u"@MESANO @MESANO-1"_s << marco << u"03/2024 02/2024"_s << QString();
        // A reference of 1900-01-01 counts as no date, so the month comes from the database clock;
        // the expected 03/2026 is that clock's month.
        QTest::newRow("server clock") << QString() << u"P1"_s << 1 << u"@MESANO"_s << QDate(1900, 1, 1) << u"03/2026"_s
                                      << QString();
        // With nature 0, no title is read and the text comes back untouched, surrounding spaces
        // included.
        QTest::newRow("no nature") << QString() << u"P1"_s << 0 << u"  @ANO  "_s << marco << u"  @ANO  "_s << QString();
        // @SC_NOME follows topa_dist_fkey to Distributor and trims the name: "Fornecedor X "
        // becomes "Fornecedor X".
        QTest::newRow("supplier") << QString() << u"P1"_s << 1 << u"@SC_NOME."_s << marco << u"Fornecedor X."_s
                                  << QString();
        // A receivable (nature 2) follows tore_cust_fkey to Customer instead. @T_CHAVE is
        // code/year, here 000003/2024.
        QTest::newRow("customer") << QString() << u"R1"_s << 2 << u"@SC_NOME @T_CHAVE"_s << marco
                                  << u"Cliente Y 000003/2024"_s << QString();
        QTest::newRow("key") << QString() << u"P1"_s << 1 << u"@T_CHAVE"_s << marco << u"000007/2025"_s << QString();
        // The description "Desc @ANO" brings its own placeholder, which is then expanded too,
        // giving "Desc 2024".
        QTest::newRow("value holding a placeholder")
            << QString() << u"P1"_s << 1 << u"@T_DESCRICAO"_s << marco << u"Desc 2024"_s << QString();
        // An unknown title still removes its placeholders, replacing each with an empty text.
        QTest::newRow("unknown title") << QString() << u"NADA"_s << 1 << u"[@T_NUMERO|@SC_NOME]"_s << marco << u"[|]"_s
                                       << QString();
        // The standard H1 ignores texto. Its description and complement are expanded and trimmed,
        // and the historico joins them with one space; the complement is also returned on its own.
        QTest::newRow("standard with complement")
            << u"H1"_s << u"P1"_s << 1 << QString() << marco << u"Pagto NF 1 03/2024 ref"_s << u"03/2024 ref"_s;
        // A NULL complement yields a historico of the description alone and a null complement.
        QTest::newRow("standard without complement")
            << u"H2"_s << u"P1"_s << 1 << u"  "_s << marco << u"Só texto"_s << QString();
        // An unknown standard leaves both results null.
        QTest::newRow("unknown standard") << u"H9"_s << u"P1"_s << 1 << QString() << marco << QString() << QString();
    }
    void history_texts()
    {
        QFETCH(QString, hifn);
        QFETCH(QString, titulo);
        QFETCH(int, natureza);
        QFETCH(QString, texto);
        QFETCH(QDate, referencia);
        QFETCH(QString, historico);
        QFETCH(QString, complemento);
        Cls_FinanceMoviment fin;
        fin.History().GetHistorico(hifn, titulo, natureza, texto, QDateTime(referencia, QTime(0, 0)));
        QCOMPARE(fin.History().Historico(), historico);
        QCOMPARE(fin.History().Complemento(), complemento);
    }

    // The key and nature set once serve later calls that pass none.
    void title_and_nature_persist()
    {
        Cls_FinanceMoviment_History h;
        h.setTitulo_Pkey(u"R1"_s);
        h.setNatureza(2);
        // A blank key and nature 0 fall back to the R1/2 pair stored by the setters, so "R 9"
        // comes from the receivable.
        h.GetHistorico(QString(), u" "_s, 0, u"@T_NUMERO"_s, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        QCOMPARE(h.Historico(), u"R 9"_s);
        // A call that passes a key and a nature replaces the stored pair, so the next call without
        // them reads P1 as a payable.
        h.GetHistorico(QString(), u"P1"_s, 1, u"@T_NUMERO"_s, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        h.GetHistorico(QString(), QString(), 0, u"@T_NUMERO"_s, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        QCOMPARE(h.Historico(), u"NF 1"_s);
    }

    void invoice_day_records_data()
    {
        // receber chooses Add_ToReceive over Add_ToPay. estacao is the workstation name the
        // cash-desk account is matched by, and linha holds the expected quoted columns.
        QTest::addColumn<bool>("receber");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("nota");
        QTest::addColumn<bool>("carteira");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("estacao");
        QTest::addColumn<QString>("linha");
        // TERM1 matches csac_comp_name of CX-T1. A missing note is stored as NULL, and an
        // unsettled title is stored as 0.
        QTest::newRow("receivable without document")
            << true << u"R1"_s << QString() << false << QString() << u"TERM1"_s << u"NULL|'R1'|NULL|0|NULL|'CX-T1'"_s;
        // The note and the station name are trimmed before use, and a blank series is stored as
        // NULL.
        QTest::newRow("blank series, settled")
            << true << u"R1"_s << u" NF5 "_s << true << u"   "_s << u" TERM1 "_s << u"'NF5'|'R1'|NULL|1|NULL|'CX-T1'"_s;
        // SQLite quote() doubles the apostrophe of R'1. The series " 1" is stored as given, and
        // TERM9 matches no cash desk, so csac is NULL.
        QTest::newRow("series kept untrimmed")
            << true << u"R'1"_s << u"NF5"_s << false << u" 1"_s << u"TERM9"_s << u"'NF5'|'R''1'|NULL|0|' 1'|NULL"_s;
        QTest::newRow("payable") << false << u"P1"_s << QString() << false << QString() << u"TERM1"_s
                                 << u"NULL|NULL|'P1'|0|NULL|'CX-T1'"_s;
        // A station with no account gets NULL; CX-PADRAO, the row with a NULL name, is not used in
        // its place.
        QTest::newRow("no account of its own")
            << false << u"P1"_s << QString() << false << QString() << u"TERM2"_s << u"NULL|NULL|'P1'|0|NULL|NULL"_s;
    }
    void invoice_day_records()
    {
        QFETCH(bool, receber);
        QFETCH(QString, chave);
        QFETCH(QString, nota);
        QFETCH(bool, carteira);
        QFETCH(QString, serie);
        QFETCH(QString, estacao);
        QFETCH(QString, linha);
        // The station name is global state read while the row is written, so it must be set before
        // the Add call.
        mod_Coletor::gsComp_Name = estacao;
        Cls_FinanceMoviment fin;
        QVERIFY(receber ? fin.Invoice_History().Add_ToReceive(chave, nota, carteira, serie)
                        : fin.Invoice_History().Add_ToPay(chave));
        QCOMPARE(db->raw_text(u"SELECT quote(invd_fiou_fkey) || '|' || quote(invd_tore_fkey) || '|' || "
                              "quote(invd_topa_fkey) || '|' || invd_pay_carteira || '|' || quote(invd_seri) || '|' || "
                              "quote(invd_csac_fkey) FROM Invoice_Moviment_Day"_s),
                 linha);
        // The registration time comes from the test database clock. Only the key's length is
        // checked, because its content differs on each run.
        QCOMPARE(db->raw_text(u"SELECT invd_data_regi || '|' || length(invd_pkey) FROM Invoice_Moviment_Day"_s),
                 u"2026-03-10 08:00:00|38"_s);
    }
};

QTEST_GUILESS_MAIN(TestFinanceTextos)
#include "tst_finance_textos.moc"
