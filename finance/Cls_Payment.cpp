/*
 * Turns an amount due into payment lines for one open cash desk. Each public method first checks
 * the desk key through exigir_caixa, then either shows a form from the installed set or looks up
 * the cash payment type in the database. Forms come from carregar, which raises when the platform
 * installed none. The sale-order form is shown inside a ProgressoOculto scope, so a visible
 * progress window is hidden meanwhile and shown again on any exit. The closed-card grid's rows
 * become lines through valor_da_linha and dias_do_prazo, which raise on bad text.
 */
#include "finance/Cls_Payment.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Formularios_Caixa.h"
#include "platform/Error.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the error source from the class and operation names, e.g.
// "Cls_Payment.ShowPayment_SellOrder".
QString origem(const QString& operacao)
{
    return u"Cls_Payment."_s + operacao;
}

// A new form of the kind installed; raises when this platform has none.
template <typename Formulario>
std::unique_ptr<Formulario> carregar(const std::function<std::unique_ptr<Formulario>()>& fabrica,
                                     const QString& operacao)
{
    // An empty std::function means no form of this kind was installed; error -1 stops the
    // operation before any form exists.
    if (!fabrica)
        throw platform::Error(-1, origem(operacao),
                              u"O formulário de pagamento não está disponível nesta plataforma."_s);
    return fabrica();
}

// The progress window hidden for the time of a payment, and shown again however the payment
// ends; none loaded, or one not shown, stays as it is.
class ProgressoOculto
{
public:
    ProgressoOculto()
    {
        const auto& obter = finance::formularios_caixa().gfrmProgresso;
        Janela_Progresso* janela = obter ? obter() : nullptr;
        // Only a window that is visible now is hidden, and m_ocultado records it, so the
        // destructor shows again only what this object hid.
        if (janela && janela->Visible()) {
            janela->setVisible(false);
            m_ocultado = true;
        }
    }
    ~ProgressoOculto()
    {
        if (!m_ocultado)
            return;
        // Found again: the window may have gone while the form was shown.
        const auto& obter = finance::formularios_caixa().gfrmProgresso;
        if (Janela_Progresso* janela = obter ? obter() : nullptr)
            janela->setVisible(true);
    }
    ProgressoOculto(const ProgressoOculto&) = delete;
    ProgressoOculto& operator=(const ProgressoOculto&) = delete;

private:
    bool m_ocultado = false;
};

// Trims the days text and parses it as an int. Non-numeric text raises error 13; a value outside
// the qint16 range raises error 6; "40000", for example, is a number but still raises.
qint16 dias_do_prazo(const QString& texto, const QString& fonte)
{
    bool ok = false;
    const int dias = core::aparar(texto).toInt(&ok);
    if (!ok)
        throw platform::Error(13, fonte, u"Tipos incompatíveis: o prazo '%1' não é um número."_s.arg(texto.left(40)));
    if (dias < -32768 || dias > 32767)
        throw platform::Error(6, fonte, u"Estouro: o prazo de %1 dias não cabe no campo."_s.arg(dias));
    return qint16(dias);
}

// The grid's amount to the cent, cut; a text that is no number stops the capture as a days text
// does, rather than become a line of nothing.
double valor_da_linha(const QString& texto, const QString& fonte)
{
    bool ok = false;
    const double valor = mod_Coletor::Numero_Texto_SQL(texto, 2).toDouble(&ok);
    if (!ok)
        throw platform::Error(13, fonte, u"Tipos incompatíveis: o valor '%1' não é um número."_s.arg(texto.left(40)));
    return valor;
}

} // namespace

void Cls_Payment::exigir_caixa(const QString& operacao) const
{
    // A blank or whitespace-only key counts as missing.
    if (core::aparar(m_cashdesk_pkey).isEmpty())
        throw platform::Error(-1, origem(operacao), u"Propriedade obrigatória CASHDESK não foi especificada"_s);
}

bool Cls_Payment::ShowPayment_SellOrder(Currency cValue, Colecao_Pagamentos& objPaymentTypes)
{
    const QString operacao = u"ShowPayment_SellOrder"_s;
    // Checked before the form is created, so a missing desk key never shows a form.
    exigir_caixa(operacao);
    std::unique_ptr<Formulario_Pagamento> form = carregar(finance::formularios_caixa().gfrmPagamento, operacao);
    form->setTotal(cValue);
    {
        // The enclosing braces end the hiding right after Show returns, so the progress window is
        // back before the result is read.
        ProgressoOculto progresso;
        form->KYXLoad(objPaymentTypes);
        form->Show();
    }
    // On a cancelled form the list keeps whatever KYXLoad left in it.
    if (!form->Sucess())
        return false;
    objPaymentTypes = form->Pegar_Pagamentos();
    return true;
}

bool Cls_Payment::ShowPayment_ClosedCard(Currency cValue, Colecao_Pagamentos& objPaymentTypes,
                                         const QString& sSeto_Pkey_AV)
{
    const QString operacao = u"ShowPayment_ClosedCard"_s;
    exigir_caixa(operacao);
    std::unique_ptr<Formulario_Pagamento_Cartao> form
        = carregar(finance::formularios_caixa().gfrmPagamento_Cartao, operacao);
    form->setTotal(cValue);
    // Unlike the sale-order path, the progress window is not hidden here.
    form->Show();
    if (!form->Sucess())
        return false;

    const Grade_Pagamento_Cartao& grade = form->kyxGrid();
    // Starts at row 1 to skip the heading. Lines are appended after the entries the list already
    // holds.
    for (int linha = 1; linha < grade.kyx_Rows(); ++linha) {
        auto pagamento = std::make_shared<Cls_CashDesk_Payment>();
        pagamento->Acpa_Pkey = grade.kyx_HideValue(0, linha, 1);
        pagamento->Seto_Pkey = sSeto_Pkey_AV;
        // A bad amount or days text raises in mid-loop, and the rows already appended stay in the
        // caller's list.
        pagamento->Valor = valor_da_linha(grade.kyx_Text(linha, 0), origem(operacao));
        pagamento->Check_Pkey = grade.kyx_Text(linha, 3);
        pagamento->Dias = dias_do_prazo(grade.kyx_Text(linha, 2), origem(operacao));
        pagamento->A_Vista = true;
        objPaymentTypes.append(pagamento);
    }
    return true;
}

bool Cls_Payment::SetPayment_Money(Currency cValue, Colecao_Pagamentos& objPaymentTypes)
{
    exigir_caixa(u"SetPayment_Money"_s);
    // Takes any one row flagged as cash; no order is given.
    const mod_Coletor::Recordset tipo
        = mod_Coletor::Executar_SQL(u"SELECT TOP 1 acpa_pkey FROM Account_Payment_Type WHERE acpa_dinheiro = 1"_s);
    // A closed or empty recordset, or a blank key, gives an empty string and so false.
    const QString dinheiro = tipo.is_open() && !tipo.eof() ? core::aparar(core::texto(tipo.fields(0))) : QString();
    if (dinheiro.isEmpty())
        return false;
    auto pagamento = std::make_shared<Cls_CashDesk_Payment>();
    pagamento->Acpa_Pkey = dinheiro;
    // The amount reaches the double through its text form.
    pagamento->Valor = cValue.to_text().toDouble();
    pagamento->A_Vista = true;
    objPaymentTypes.append(pagamento);
    return true;
}
