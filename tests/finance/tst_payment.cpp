// Payment capture: the desk key it needs, the line in cash, and the lines the sale-order and
// closed-card payment forms give, with the progress window out of their way.
#include "core/mod_Coletor.h"
#include "finance/Cls_CashDesk.h"
#include "finance/Cls_Payment.h"
#include "finance/Formularios_Caixa.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fake progress window that records every setVisible call in vezes as "show" or "hide", so the
// order of hide/show around a form can be checked. Tests set visivel directly to choose the
// starting state without adding to vezes.
struct Progresso final : Janela_Progresso
{
    bool visivel = false;
    QStringList vezes; // each change: "show" or "hide"
    bool Visible() const override { return visivel; }
    void setVisible(bool v) override
    {
        visivel = v;
        vezes << (v ? u"show"_s : u"hide"_s);
    }
};

// What the forms saw, for the assertions.
struct Visto
{
    int formularios = 0;
    Currency total;
    // -1 means KYXLoad was never called.
    int recebidas = -1; // lines in the list KYXLoad received
    // Starts true so that a form which never reaches Show fails the "not visible while shown"
    // assertion.
    bool progresso_durante = true; // whether the progress window was visible while shown
};

// Builds a line with only the type key and amount set; the other fields keep their defaults, which
// descrever prints as empty or 0.
std::shared_ptr<Cls_CashDesk_Payment> linha(const QString& acpa, double valor)
{
    auto l = std::make_shared<Cls_CashDesk_Payment>();
    l->Acpa_Pkey = acpa;
    l->Valor = valor;
    return l;
}

// Fake payment form that bumps the shared counter when constructed, records the total it was
// given, and notes whether the progress window was visible at Show. Pegar_Pagamentos returns a DIN
// 60 and a CARTAO 40 line whatever was loaded.
class PagamentoFalso final : public Formulario_Pagamento
{
public:
    PagamentoFalso(bool sucesso, Visto& visto, Progresso* progresso)
        : m_sucesso(sucesso)
        , m_visto(visto)
        , m_progresso(progresso)
    {
        ++m_visto.formularios;
    }
    void setTotal(Currency total) override { m_visto.total = total; }
    void KYXLoad(Colecao_Pagamentos& lista) override
    {
        m_visto.recebidas = int(lista.size());
        // The form keeps its own list in the caller's place.
        lista = { linha(u"RASCUNHO"_s, 1) };
    }
    // A null progress window counts as not visible.
    void Show() override { m_visto.progresso_durante = m_progresso && m_progresso->visivel; }
    bool Sucess() const override { return m_sucesso; }
    Colecao_Pagamentos Pegar_Pagamentos() const override { return { linha(u"DIN"_s, 60), linha(u"CARTAO"_s, 40) }; }

private:
    bool m_sucesso;
    Visto& m_visto;
    Progresso* m_progresso;
};

struct LinhaGrade
{
    QString valor, dias, cheque, acpa;
};

// Fake closed-card form that also acts as its own grid: row 0 is the heading and data row r comes
// from m_linhas[r - 1].
class CartaoFalso final : public Formulario_Pagamento_Cartao, public Grade_Pagamento_Cartao
{
public:
    CartaoFalso(bool sucesso, QList<LinhaGrade> linhas, Visto& visto)
        : m_sucesso(sucesso)
        , m_linhas(std::move(linhas))
        , m_visto(visto)
    {
        ++m_visto.formularios;
    }
    void setTotal(Currency total) override { m_visto.total = total; }
    void Show() override { }
    bool Sucess() const override { return m_sucesso; }
    const Grade_Pagamento_Cartao& kyxGrid() const override { return *this; }
    // Counts one extra row for the heading, so an empty grid still reports 1 row and holds only
    // the heading.
    int kyx_Rows() const override { return int(m_linhas.size()) + 1; }
    QString kyx_Text(int row, int col) const override
    {
        if (row == 0)
            return u"cabeçalho"_s;
        const LinhaGrade& l = m_linhas.at(row - 1);
        // Amount is column 0, days column 2, cheque column 3; any other cell returns "?", so a
        // read from the wrong column shows up in the resulting line.
        return col == 0 ? l.valor : col == 2 ? l.dias : col == 3 ? l.cheque : u"?"_s;
    }
    QString kyx_HideValue(int which, int row, int col) const override
    {
        // The payment type key comes only from hidden set 0, column 1, of a data row.
        return which == 0 && col == 1 && row > 0 ? m_linhas.at(row - 1).acpa : u"?"_s;
    }

private:
    bool m_sucesso;
    QList<LinhaGrade> m_linhas;
    Visto& m_visto;
};

// Renders each line as nine |-separated fields: type, Seto, amount (up to 12 significant digits),
// cheque, days, A_Vista, the three card fields joined, final instalment, and instalment count.
// Lines are separated by a space, e.g. a DIN cash line of 125.5 reads "DIN||125.5||0|1||0|0".
QString descrever(const Colecao_Pagamentos& lista)
{
    QStringList partes;
    for (const auto& l : lista)
        partes << u"%1|%2|%3|%4|%5|%6|%7|%8|%9"_s
                      .arg(l->Acpa_Pkey, l->Seto_Pkey, QString::number(l->Valor, 'g', 12), l->Check_Pkey)
                      .arg(l->Dias)
                      .arg(l->A_Vista)
                      .arg(l->Crca_Pkey + l->Cartao_Numero_Autorizacao_ + l->Crdmg_id)
                      .arg(l->Cartao_Parcela_Final)
                      .arg(l->Desdobramento().size());
    return partes.join(u' ');
}

} // namespace

// Lets QList<LinhaGrade> be used as a QTest data column in closed_card_data.
Q_DECLARE_METATYPE(QList<LinhaGrade>)

class TestPayment : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    Visto visto;
    Progresso progresso;
    QStringList avisos;

    // Installs fakes that report into this test's visto. With com_progresso false the progress
    // getter returns null, modelling a platform with no progress window. The grid rows are copied
    // into each closed-card form.
    void instalar(bool com_progresso, bool sucesso, const QList<LinhaGrade>& grade = {})
    {
        Formularios_Caixa f;
        Progresso* p = com_progresso ? &progresso : nullptr;
        f.gfrmPagamento = [this, sucesso, p] { return std::make_unique<PagamentoFalso>(sucesso, visto, p); };
        f.gfrmPagamento_Cartao
            = [this, sucesso, grade] { return std::make_unique<CartaoFalso>(sucesso, grade, visto); };
        f.gfrmProgresso = [p]() -> Janela_Progresso* { return p; };
        f.avisar = [this](const QString& m) { avisos << m; };
        finance::instalar_formularios_caixa(std::move(f));
    }

    // The default user is a cashier and workstation CAIXA01 has desk D1 open on account CX1.
    void caixa_aberto_na_estacao()
    {
        // D1 is inserted with no end time, which is why OpenCash later reports D1 instead of a new
        // key.
        db->exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_empl_fkey) VALUES ('0000000000', 'padrao', "
                 "'EMP01'); INSERT INTO Cashier (cash_pkey) VALUES ('EMP01'); INSERT INTO Cashdesk_Account_Specific "
                 "(csac_pkey, csac_comp_name, csac_bacc_fkey) VALUES ('CS1', 'CAIXA01', 'CX1'); INSERT INTO Cash_Desk "
                 "(cade_pkey, cade_comp_name, cade_star_time, cade_bacc_fkey) VALUES ('D1', 'CAIXA01', "
                 "'2026-03-14 08:00:00', 'CX1')"_s);
        mod_Coletor::gsComp_Name = u"CAIXA01"_s;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // visto, progresso and avisos outlive single tests, so they are reset here.
        visto = {};
        progresso = {};
        avisos.clear();
        // CARTAO is not cash; DIN and AAA are both flagged as cash, so a_line_in_cash shows which
        // of the two is picked.
        db->exec(u"INSERT INTO Account_Payment_Type (acpa_pkey, acpa_dinheiro) VALUES ('CARTAO', 0), ('DIN', 1), "
                 "('AAA', 1)"_s);
    }
    void cleanup()
    {
        finance::instalar_formularios_caixa({});
        db.reset();
    }

    void an_empty_desk_key_raises_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QString>("chave");
        QTest::newRow("cash") << u"SetPayment_Money"_s << QString();
        QTest::newRow("sale order") << u"ShowPayment_SellOrder"_s << QString();
        QTest::newRow("closed card") << u"ShowPayment_ClosedCard"_s << QString();
        // A key of only spaces is treated the same as no key.
        QTest::newRow("blank key") << u"SetPayment_Money"_s << u"   "_s;
    }
    void an_empty_desk_key_raises()
    {
        QFETCH(QString, operacao);
        QFETCH(QString, chave);
        instalar(true, true, { { u"1"_s, u"0"_s, QString(), u"DIN"_s } });
        // The progress window starts visible so any hide/show the failing call made would be
        // recorded.
        progresso.visivel = true;
        Cls_Payment pagamento;
        pagamento.setCashDesk_Pkey(chave);
        Colecao_Pagamentos lista { linha(u"X"_s, 1) };
        // The copy holds the same shared pointers, so the later comparison proves the list was
        // neither changed nor refilled.
        const Colecao_Pagamentos antes = lista;
        try {
            if (operacao == u"SetPayment_Money"_s)
                pagamento.SetPayment_Money(Currency(10), lista);
            else if (operacao == u"ShowPayment_SellOrder"_s)
                pagamento.ShowPayment_SellOrder(Currency(10), lista);
            else
                pagamento.ShowPayment_ClosedCard(Currency(10), lista, u"S1"_s);
            QFAIL("no error");
        } catch (const platform::Error& e) {
            // The error number is -1, and the source is "Cls_Payment." followed by the method
            // called.
            QCOMPARE(e.number(), -1);
            QCOMPARE(e.source(), u"Cls_Payment."_s + operacao);
            QCOMPARE(e.description(), u"Propriedade obrigatória CASHDESK não foi especificada"_s);
        }
        QCOMPARE(lista, antes);
        // The key is checked before any form is built and before the progress window is touched.
        QCOMPARE(visto.formularios, 0);
        QCOMPARE(progresso.vezes, QStringList());
    }

    void a_line_in_cash()
    {
        Cls_Payment pagamento;
        pagamento.setCashDesk_Pkey(u"D1"_s);
        QCOMPARE(pagamento.Money(), Currency());
        QCOMPARE(pagamento.Check(), Currency());
        Colecao_Pagamentos lista { linha(u"X"_s, 1) };
        // No forms are installed here; the cash line is appended after the existing one, and Money
        // and Check stay at zero.
        QVERIFY(pagamento.SetPayment_Money(Currency::from_text(u"125.50"_s), lista));
        // The first type found flagged as cash.
        QCOMPARE(descrever(lista), u"X||1||0|0||0|0 DIN||125.5||0|1||0|0"_s);
        QCOMPARE(pagamento.Money(), Currency());
        QCOMPARE(pagamento.Check(), Currency());

        // With no type flagged as cash the call answers false and leaves the list as it was.
        db->exec(u"UPDATE Account_Payment_Type SET acpa_dinheiro = 0"_s);
        const Colecao_Pagamentos antes = lista;
        QVERIFY(!pagamento.SetPayment_Money(Currency(5), lista));
        QCOMPARE(lista, antes);
    }

    void sale_order_at_once_in_cash()
    {
        caixa_aberto_na_estacao();
        Cls_CashDesk caixa;
        Colecao_Pagamentos lista;
        try {
            // Before OpenCash the desk has no key, so the quick path surfaces SetPayment_Money's
            // error and adds nothing.
            caixa.Payment_SellOrder(Currency(30), true, lista);
            QFAIL("no error");
        } catch (const platform::Error& e) {
            QCOMPARE(e.source(), u"Cls_Payment.SetPayment_Money"_s);
        }
        QVERIFY(lista.isEmpty());
        QVERIFY(caixa.OpenCash());
        // After OpenCash both quick paths append a DIN cash line for their amounts, in call order.
        QVERIFY(caixa.Payment_SellOrder(Currency(30), true, lista));
        QVERIFY(caixa.OLD__Payment_ClosedCard(Currency(7), true, lista, u"CLTO"_s));
        QCOMPARE(descrever(lista), u"DIN||30||0|1||0|0 DIN||7||0|1||0|0"_s);
    }

    // The desk this object opened was closed since, or is gone: each capture warns, shows no
    // form, leaves the list as it was and answers false.
    void a_capture_on_a_closed_desk_is_refused_data()
    {
        QTest::addColumn<QString>("desfecho");
        QTest::addColumn<bool>("cartao");
        QTest::addColumn<bool>("rapido");
        // Eight rows: closed or deleted desk, by sale order or closed card, in cash or through the
        // form.
        for (const QString& desfecho : { u"fechado"_s, u"apagado"_s })
            for (const bool cartao : { false, true })
                for (const bool rapido : { false, true })
                    QTest::addRow("%s, %s, %s", desfecho == u"fechado"_s ? "closed" : "gone",
                                  cartao ? "closed card" : "sale order", rapido ? "in cash" : "form")
                        << desfecho << cartao << rapido;
    }
    void a_capture_on_a_closed_desk_is_refused()
    {
        QFETCH(QString, desfecho);
        QFETCH(bool, cartao);
        QFETCH(bool, rapido);
        caixa_aberto_na_estacao();
        instalar(true, true, { { u"1"_s, u"0"_s, QString(), u"DIN"_s } });
        progresso.visivel = true;
        Cls_CashDesk caixa;
        QVERIFY(caixa.OpenCash());
        QCOMPARE(caixa.CashDesk_Pkey(), u"D1"_s);
        if (desfecho == u"fechado"_s)
            QVERIFY(caixa.Close_Cash(false));
        else
            db->exec(u"DELETE FROM Cash_Desk"_s);
        // Snapshot taken after the close or delete, so the comparison shows the refused capture
        // wrote nothing to Cash_Desk.
        const QString antes = db->table_text(u"Cash_Desk"_s);
        Colecao_Pagamentos lista { linha(u"X"_s, 1) };
        const Colecao_Pagamentos original = lista;
        const bool resultado = cartao ? caixa.OLD__Payment_ClosedCard(Currency(10), rapido, lista, u"S1"_s)
                                      : caixa.Payment_SellOrder(Currency(10), rapido, lista);
        QVERIFY(!resultado);
        // The refusal goes through the installed avisar hook exactly once.
        QCOMPARE(avisos, QStringList { u"O caixa desta estação foi fechado. Abra o caixa novamente."_s });
        QCOMPARE(lista, original);
        QCOMPARE(descrever(lista), u"X||1||0|0||0|0"_s);
        QCOMPARE(visto.formularios, 0);
        QCOMPARE(progresso.vezes, QStringList());
        QCOMPARE(db->table_text(u"Cash_Desk"_s), antes);
    }

    // A visible progress window is hidden before the form and shown again after it; a hidden or
    // absent window is never touched. When the form is not confirmed, the caller keeps the
    // RASCUNHO list the form put in its place.
    void sale_order_form_data()
    {
        QTest::addColumn<bool>("com_progresso");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<bool>("sucesso");
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QStringList>("vezes");
        const QString dada = u"DIN||60||0|0||0|0 CARTAO||40||0|0||0|0"_s;
        const QString deixada = u"RASCUNHO||1||0|0||0|0"_s;
        QTest::newRow("confirmed, progress shown")
            << true << true << true << dada << QStringList { u"hide"_s, u"show"_s };
        QTest::newRow("confirmed, progress hidden") << true << false << true << dada << QStringList();
        QTest::newRow("confirmed, no progress window") << false << false << true << dada << QStringList();
        QTest::newRow("not confirmed keeps the form's list")
            << true << true << false << deixada << QStringList { u"hide"_s, u"show"_s };
    }
    void sale_order_form()
    {
        QFETCH(bool, com_progresso);
        QFETCH(bool, visivel);
        QFETCH(bool, sucesso);
        QFETCH(QString, lista);
        QFETCH(QStringList, vezes);
        instalar(com_progresso, sucesso);
        progresso.visivel = visivel;
        Cls_Payment pagamento;
        pagamento.setCashDesk_Pkey(u"D1"_s);
        Colecao_Pagamentos pagamentos { linha(u"A"_s, 1), linha(u"B"_s, 2) };
        QCOMPARE(pagamento.ShowPayment_SellOrder(Currency::from_text(u"100.25"_s), pagamentos), sucesso);
        QCOMPARE(descrever(pagamentos), lista);
        QCOMPARE(visto.formularios, 1);
        QCOMPARE(visto.total, Currency::from_text(u"100.25"_s));
        // The form was handed the caller's two existing lines.
        QCOMPARE(visto.recebidas, 2);
        // In every row the progress window was not visible while the form was shown.
        QVERIFY(!visto.progresso_durante);
        QCOMPARE(progresso.vezes, vezes);
        // The window ends in the same visibility it started with.
        QCOMPARE(progresso.visivel, visivel);
    }

    // Only the progress getter is installed. Both form-based captures throw -1 with the "not
    // available" text, the list stays empty and the progress window is never hidden or shown.
    void payment_forms_not_installed()
    {
        Formularios_Caixa f;
        f.gfrmProgresso = [this]() -> Janela_Progresso* { return &progresso; };
        finance::instalar_formularios_caixa(std::move(f));
        progresso.visivel = true;
        Cls_Payment pagamento;
        pagamento.setCashDesk_Pkey(u"D1"_s);
        Colecao_Pagamentos lista;
        for (int cartao = 0; cartao < 2; ++cartao) {
            try {
                if (cartao)
                    pagamento.ShowPayment_ClosedCard(Currency(1), lista, QString());
                else
                    pagamento.ShowPayment_SellOrder(Currency(1), lista);
                QFAIL("no error");
            } catch (const platform::Error& e) {
                QCOMPARE(e.number(), -1);
                QCOMPARE(e.description(), u"O formulário de pagamento não está disponível nesta plataforma."_s);
            }
        }
        QVERIFY(lista.isEmpty());
        QCOMPARE(progresso.vezes, QStringList());
    }

    void closed_card_data()
    {
        QTest::addColumn<bool>("sucesso");
        QTest::addColumn<QList<LinhaGrade>>("grade");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("lista");
        // "1.234,56" and "1234.56" both become 1234.56, "10,999" becomes 10.99, and " 60 " is
        // trimmed to 60 days. Grid lines are appended after the existing P line with Seto S1 and
        // A_Vista 1. A heading-only grid adds nothing, and an unconfirmed form answers false and
        // leaves the list as it was.
        QTest::newRow("three rows in order")
            << true
            << QList<LinhaGrade> { { u"1.234,56"_s, u"0"_s, QString(), u"DIN"_s },
                                   { u"1234.56"_s, u"30"_s, u"CH9"_s, u"CHEQUE"_s },
                                   { u"10,999"_s, u" 60 "_s, QString(), u"CARTAO"_s } }
            << true
            << u"P||5||0|0||0|0 DIN|S1|1234.56||0|1||0|0 CHEQUE|S1|1234.56|CH9|30|1||0|0 CARTAO|S1|10.99||60|1||0|0"_s;
        QTest::newRow("heading only") << true << QList<LinhaGrade>() << true << u"P||5||0|0||0|0"_s;
        QTest::newRow("not confirmed") << false << QList<LinhaGrade> { { u"1"_s, u"0"_s, QString(), u"DIN"_s } }
                                       << false << u"P||5||0|0||0|0"_s;
    }
    void closed_card()
    {
        QFETCH(bool, sucesso);
        QFETCH(QList<LinhaGrade>, grade);
        QFETCH(bool, resultado);
        QFETCH(QString, lista);
        instalar(false, sucesso, grade);
        Cls_Payment pagamento;
        pagamento.setCashDesk_Pkey(u"D1"_s);
        Colecao_Pagamentos pagamentos { linha(u"P"_s, 5) };
        QCOMPARE(pagamento.ShowPayment_ClosedCard(Currency(9), pagamentos, u"S1"_s), resultado);
        QCOMPARE(descrever(pagamentos), lista);
        // The form receives the total whatever the outcome.
        QCOMPARE(visto.total, Currency(9));
    }

    // A cell that is no number stops the capture; the lines before it stay.
    void closed_card_text_that_is_no_number_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("dias");
        QTest::newRow("days") << u"6"_s << u"dez"_s;
        QTest::newRow("amount") << u"R$ 6,00"_s << u"0"_s;
    }
    void closed_card_text_that_is_no_number()
    {
        QFETCH(QString, valor);
        QFETCH(QString, dias);
        instalar(false, true,
                 { { u"5"_s, u"10"_s, QString(), u"DIN"_s },
                   { valor, dias, QString(), u"DIN"_s },
                   { u"7"_s, u"0"_s, QString(), u"DIN"_s } });
        Cls_Payment pagamento;
        pagamento.setCashDesk_Pkey(u"D1"_s);
        Colecao_Pagamentos pagamentos;
        try {
            pagamento.ShowPayment_ClosedCard(Currency(18), pagamentos, u"S1"_s);
            QFAIL("no error");
        } catch (const platform::Error& e) {
            // The parse failure surfaces as error 13 from ShowPayment_ClosedCard.
            QCOMPARE(e.number(), 13);
            QCOMPARE(e.source(), u"Cls_Payment.ShowPayment_ClosedCard"_s);
        }
        // Only the first grid row (5, 10 days) was appended; the bad second row and the third row
        // after it are absent.
        QCOMPARE(descrever(pagamentos), u"DIN|S1|5||10|1||0|0"_s);
    }

    // Adicionar_Desdobramento takes the due date, the percentage and the value, and keeps
    // instalments in call order. The percentages here add up to 120 and one value is 0, and all
    // three are still accepted.
    void instalments_in_order()
    {
        Cls_CashDesk_Payment l;
        QVERIFY(l.Desdobramento().isEmpty());
        const QDateTime d(QDate(2026, 4, 1), QTime(0, 0));
        l.Adicionar_Desdobramento(d, 50, 60);
        l.Adicionar_Desdobramento(d.addMonths(1), 30, 10);
        l.Adicionar_Desdobramento(d.addMonths(2), 40, 0);
        QCOMPARE(l.Desdobramento().size(), 3);
        QCOMPARE(l.Desdobramento()[0].Vencimento, d);
        QCOMPARE(l.Desdobramento()[1].Percentual, 30.0);
        QCOMPARE(l.Desdobramento()[2].Vencimento, d.addMonths(2));
        QCOMPARE(l.Desdobramento()[2].Valor, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestPayment)
#include "tst_payment.moc"
