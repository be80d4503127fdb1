#pragma once

#include "core/Currency.h"
#include "finance/Cls_CashDesk_Payment.h"

#include <QString>
#include <functional>
#include <memory>

// The wider suite's forms that the cash desk and the payment capture show, as far as they set
// and read them. The rules have no widgets: the program installs the forms it has, tests fake
// ones. Each use takes a new form and drops it afterwards, as the suite unloads and loads them.

// The cash-opening form: it gets the cashier, opens the desk and answers with its key.
class Formulario_Abertura_Caixa
{
public:
    virtual ~Formulario_Abertura_Caixa() = default;
    virtual void setCashier_Pkey(const QString& cashier_pkey) = 0;
    // Shows the form modally.
    virtual void Show() = 0;
    virtual bool Sucess() const = 0;
    virtual QString Error() const = 0;
    virtual QString Cash_Desk() const = 0;
};

// The sale-order payment form: it takes the caller's list and, once confirmed, gives the lines.
class Formulario_Pagamento
{
public:
    virtual ~Formulario_Pagamento() = default;
    virtual void setTotal(Currency total) = 0;
    // The form may leave another list in the caller's place.
    virtual void KYXLoad(Colecao_Pagamentos& objPaymentTypes) = 0;
    virtual void Show() = 0;
    virtual bool Sucess() const = 0;
    virtual Colecao_Pagamentos Pegar_Pagamentos() const = 0;
};

// The closed-card payment form's grid: row 0 is the heading; columns 0 the amount, 2 the days
// of term, 3 the cheque; the hidden value (0, row, 1) the row's payment type.
class Grade_Pagamento_Cartao
{
public:
    virtual ~Grade_Pagamento_Cartao() = default;
    virtual int kyx_Rows() const = 0;
    virtual QString kyx_Text(int row, int col) const = 0;
    virtual QString kyx_HideValue(int which, int row, int col) const = 0;
};

// The closed-card payment form.
class Formulario_Pagamento_Cartao
{
public:
    virtual ~Formulario_Pagamento_Cartao() = default;
    virtual void setTotal(Currency total) = 0;
    virtual void Show() = 0;
    virtual bool Sucess() const = 0;
    virtual const Grade_Pagamento_Cartao& kyxGrid() const = 0;
};

// The progress window, when one is loaded.
class Janela_Progresso
{
public:
    virtual ~Janela_Progresso() = default;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool visible) = 0;
};

// What the program installs. A form left empty is not available on this platform, and the
// operation that would show it raises; without a progress window none is shown; a warning
// without `avisar` goes to the log.
struct Formularios_Caixa
{
    std::function<std::unique_ptr<Formulario_Abertura_Caixa>()> gfrmAbertura_Caixa;
    std::function<std::unique_ptr<Formulario_Pagamento>()> gfrmPagamento;
    std::function<std::unique_ptr<Formulario_Pagamento_Cartao>()> gfrmPagamento_Cartao;
    // The progress window loaded now, or nullptr; it stays the caller's.
    std::function<Janela_Progresso*()> gfrmProgresso;
    // A warning with the system's title and one OK button.
    std::function<void(const QString& mensagem)> avisar;
};

namespace finance {

void instalar_formularios_caixa(Formularios_Caixa formularios);
const Formularios_Caixa& formularios_caixa();

} // namespace finance
