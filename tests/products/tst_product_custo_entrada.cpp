// Purchase history read for costs: the last purchase's unit cost up to a day, stored or
// recomputed, and the plain average of the purchase prices.
#include "core/mod_Coletor.h"
#include "products/Cls_Product.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks Get_Custo_Ultima_Entrada and get_AveragePrice against the purchase history. Each test
// gets a new shared database in init, with movement type C marked as a purchase and T not. Tests
// then add received documents through entrada, each with one line for P1. The unit-cost checks
// cover which document is picked up to a given day, the note code it reports, truncation to two
// decimals and the cost recomputed from the line's amounts. The average checks cover an unweighted
// mean over any movement type, filtering by document date and rounding.
const QString P1 = u"##00000000000001"_s;
const QDate DIA(2026, 3, 10);

} // namespace

class TestProductCustoEntrada : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Numbers the documents so each gets its own primary key; the third becomes
    // {F1000000-0000-4000-8000-000000000003}.
    int documentos = 0;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }

    struct Linha
    {
        QString unit_cust = u"0"_s;
        QString qtde = u"1"_s;
        QString unit_pric = u"0"_s;
        // Held as QVariant so a data row can pass an empty value for an absent amount, as the
        // frete column does.
        QVariant frete = 0, financeiro = 0, seguro = 0, desconto = 0, st = 0, icms = 0;
    };

    // One received document with one line of P1.
    void entrada(const QString& codigo, const QDateTime& data_doc, const QDateTime& entrada_em, const Linha& l,
                 const QString& tipo = u"C"_s)
    {
        const QString fiin = u"{F1000000-0000-4000-8000-%1}"_s.arg(++documentos, 12, 10, QChar(u'0'));
        exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, fiin_date, fiin_in___date, fiin_moty_fkey) "
             u"VALUES (?, ?, ?, ?, ?)"_s,
             { fiin, codigo, data_doc, entrada_em, tipo });
        exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_unit_cust, "
             u"fiit_qty, "
             u"fiit_unit_pric, fiit_fret_rate, fiit_fina_rate, fiit_segu_rate, fiit_desc_rate, fiit_subst_trib_rate, "
             u"fiit_icms_valor) VALUES (NEWID(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             { fiin, P1, l.unit_cust, l.qtde, l.unit_pric, l.frete, l.financeiro, l.seguro, l.desconto, l.st, l.icms });
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_compra) VALUES ('C', 1), ('T', 0)"_s);
    }
    void cleanup() { db.reset(); }

    void ultima_entrada_ate_o_fim_do_dia()
    {
        // Starts non-empty to show that a miss clears the note as well as returning 0.
        QString nota = u"sujo"_s;
        QCOMPARE(Cls_Product().Get_Custo_Ultima_Entrada(P1, DIA, &nota), 0.0);
        QCOMPARE(nota, QString());

        // The code is stored with spaces and comes back trimmed as NF-1.
        entrada(u" NF-1 "_s, QDateTime(DIA.addDays(-5), {}), QDateTime(DIA.addDays(-5), QTime(9, 0)),
                { .unit_cust = u"7.50"_s });
        // Entered the next day: left out although its document is older.
        entrada(u"NF-2"_s, QDateTime(DIA.addDays(-9), {}), QDateTime(DIA.addDays(1), QTime(0, 0)),
                { .unit_cust = u"99"_s });
        // Not a purchase.
        entrada(u"NF-3"_s, QDateTime(DIA, {}), QDateTime(DIA, QTime(8, 0)), { .unit_cust = u"55"_s }, u"T"_s);
        // Only NF-1 qualifies: NF-2 was entered after the day, and NF-3 is of type T, which is not
        // a purchase.
        QCOMPARE(Cls_Product().Get_Custo_Ultima_Entrada(P1, DIA, &nota), 7.5);
        QCOMPARE(nota, u"NF-1"_s);

        // Entered at 18:00 of the day, the latest document date: it counts, cut to two decimals.
        entrada(u"NF-4"_s, QDateTime(DIA.addDays(-1), {}), QDateTime(DIA, QTime(18, 0)), { .unit_cust = u"10.1299"_s });
        // 10.1299 gives 10.12, not 10.13.
        QCOMPARE(Cls_Product().Get_Custo_Ultima_Entrada(P1, DIA, &nota), 10.12);
        QCOMPARE(nota, u"NF-4"_s);
        // Up to the day before, NF-4 (entered on DIA) is out of reach, so NF-1 is the last entry
        // again.
        QCOMPARE(Cls_Product().Get_Custo_Ultima_Entrada(P1, DIA.addDays(-1)), 7.5);
        // An empty product key finds nothing and yields 0.
        QCOMPARE(Cls_Product().Get_Custo_Ultima_Entrada(u""_s, DIA), 0.0);
    }

    void custo_recalculado_data()
    {
        QTest::addColumn<QString>("qtde");
        QTest::addColumn<QVariant>("frete");
        QTest::addColumn<bool>("descontar_icms");
        QTest::addColumn<double>("custo");
        // 10 × 5.00 + 2.00 + 1.00 − 3.00 = 50.00, less 4.00 of ICMS = 46.00.
        QTest::newRow("sem descontar o ICMS") << u"10"_s << QVariant(2) << false << 5.0;
        // 46.00 over 10 units gives 4.60.
        QTest::newRow("descontando o ICMS") << u"10"_s << QVariant(2) << true << 4.6;
        // With no freight, 50 − 2 = 48.00 over 10 units gives 4.80.
        QTest::newRow("valor ausente conta zero") << u"10"_s << QVariant() << false << 4.8;
        // With no quantity to divide by, the stored 6.339 is returned cut to 6.33, and the ICMS is
        // not subtracted.
        QTest::newRow("quantidade zero fica com o custo gravado") << u"0"_s << QVariant(2) << true << 6.33;
    }

    void custo_recalculado()
    {
        QFETCH(QString, qtde);
        QFETCH(QVariant, frete);
        QFETCH(bool, descontar_icms);
        QFETCH(double, custo);
        entrada(u"NF"_s, QDateTime(DIA, {}), QDateTime(DIA, QTime(10, 0)),
                { .unit_cust = u"6.339"_s,
                  .qtde = qtde,
                  .unit_pric = u"5"_s,
                  .frete = frete,
                  .seguro = 1,
                  .desconto = 3,
                  .icms = 4 });
        // No note is asked for; true requests the cost recomputed from the line instead of the
        // stored one.
        QCOMPARE(Cls_Product().Get_Custo_Ultima_Entrada(P1, DIA, nullptr, true, descontar_icms), custo);
    }

    void preco_medio()
    {
        // With no purchases the average is zero, printed with four decimals.
        QCOMPARE(Cls_Product().get_AveragePrice(P1).to_text(), u"0.0000"_s);
        entrada(u"A"_s, QDateTime(DIA, QTime(10, 30)), QDateTime(DIA, {}), { .qtde = u"1"_s, .unit_pric = u"10"_s });
        entrada(u"B"_s, QDateTime(DIA.addDays(2), {}), QDateTime(DIA, {}), { .qtde = u"99"_s, .unit_pric = u"20"_s });
        // Any movement type, and not weighted by quantity.
        entrada(u"C"_s, QDateTime(DIA.addDays(4), {}), QDateTime(DIA, {}), { .unit_pric = u"30.005"_s }, u"T"_s);
        // B's quantity of 99 and C's type T change nothing: the three prices average to 20.00.
        QCOMPARE(Cls_Product().get_AveragePrice(P1).to_text(), u"20.0000"_s);
        // Every entry date is DIA, so the range filters by document date: A and B fall inside, C
        // on day +4 does not, giving (10 + 20) / 2 = 15.
        QCOMPARE(Cls_Product().get_AveragePrice(P1, QDateTime(DIA, {}), QDateTime(DIA.addDays(3), {})).to_text(),
                 u"15.0000"_s);
        // To the minute: 10:30:40 starts at 10:30.
        QCOMPARE(Cls_Product()
                     .get_AveragePrice(P1, QDateTime(DIA, QTime(10, 30, 40)), QDateTime(DIA.addDays(1), {}))
                     .to_text(),
                 u"10.0000"_s);
        // A start without an end: the range ends at the zero date and holds nothing.
        QCOMPARE(Cls_Product().get_AveragePrice(P1, QDateTime(DIA, {})).to_text(), u"0.0000"_s);
        // Two decimals, rounded: (10 + 20 + 30.005) / 3 = 20.00166…
        entrada(u"D"_s, QDateTime(DIA.addDays(5), {}), QDateTime(DIA, {}), { .unit_pric = u"0.015"_s });
        // Only D falls in this range, and 0.015 rounds up to 0.02, unlike the truncated unit cost.
        QCOMPARE(
            Cls_Product().get_AveragePrice(P1, QDateTime(DIA.addDays(5), {}), QDateTime(DIA.addDays(6), {})).to_text(),
            u"0.0200"_s);
    }
};

QTEST_GUILESS_MAIN(TestProductCustoEntrada)
#include "tst_product_custo_entrada.moc"
