#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>

class Cls_Record;

// A title to receive: created with its yearly code and its issue movement, updated, loaded,
// asked for its fine and interest totals, summed per customer; and the rebate percentages that
// depend on how the customer pays. Dates as in Cls_FinanceMoviment_TOPA. Errors reach the caller.
class Cls_FinanceMoviment_TORE
{
public:
    QString Documento;
    QString Descricao;
    QString Mofi_Fkey;
    QString Cash_Flow_Fkey;
    QString Cust_Fkey;
    QString DataImpressao;
    QString DataVencimento;
    QString DataEmissao;
    Currency ValorEmissao;
    QString Tyde_Fkey;
    QString Stde_Fkey;
    QString NumeroParcela;
    QString CentroCusto_Fkey;
    QString PlanoContas_Fkey;
    QString BancoPortador_Fkey;
    QString Observacao;
    QString Nota_Fkey;
    QString Position_Fkey;
    QString Payment_Type_Fkey;
    QString Data_Carteira;
    QString Selo_Fkey;
    QString Baixa_Bank_Fkey;
    bool Auditado = false;
    QString Acer_Fkey;
    QString Afpg_Fkey;
    QString Oser_Fkey;
    QString Crca_Fkey;
    QString Crdmg_id;
    QString Cartao_Autorizacao;
    qint16 Sequencia_Final = 0;
    double Rebate_Percentual = 0;

    // The fine and interest totals of the title's recorded movements.
    void Get_Valor_Juros_Multa(const QString& sTore_Pkey, double& dRET_Total_Multa, double& dRET_Total_Juros);
    void setFilial(const QString& sFilial) { m_Filial = sFilial; }

    // Rebates. The percentage for a payment type, card operator (empty for none) and number of
    // instalments: 100 without a payment type or a restriction row.
    double Pegar_Percentual_Rebate_2(const QString& sAcpa_Pkey, const QString& sCrca_Pkey, qint16 iQtde_Parcelas);
    // Store the percentage on every receivable of a sell order, on one receivable, or (with the
    // number of instalments per payment type) on those of an issued document, which becomes its
    // grouping document when it has one. Each in one level; nothing without restriction rows.
    void Calcular_Rebate_Pedido(const QString& sSelo_PKey);
    void Calcular_Rebate_Titulo(const QString& sTore_Pkey);
    void Calcular_Rebate_Nota(QString& sFiou_Pkey);
    // The percentage of a stored receivable, or of a sell-order receivable when sTore_Pkey is
    // empty: 0 without restriction rows or keys, 100 for a key that names no row.
    double Pegar_Percentual_Rebate_1(const QString& sTore_Pkey, const QString& sSeto_Pkey);

    // The wider suite's receipt form is not part of this program: always raises.
    [[noreturn]] void Show_Ticket(Currency cValor, const QString& sSacado, const QDate& dData_Recibo,
                                  const QString& sObservacao, const QString& sTore_Pkey);
    // As Cls_FinanceMoviment_TOPA::Add, with the issue movement of nature 2.
    bool Add(bool bUseTransaction, QString& sRET_TorePkey);
    // The customer's (all customers' when blank) net total; in the output the total of the
    // customer's discounted titles.
    Currency GetPendent_New(const QString& sCust_Pkey, double& cRET_Pendente_Desconto_Titulo);
    // Rewrites the title's changeable columns in one level; false, with nothing changed, when no
    // title has the key.
    bool Update(const QString& sTore_Pkey);
    qint32 Natureza() const { return 2; }
    // Fills every field that Update writes and the branch; false, changing nothing, when no
    // title has the key.
    bool Load(const QString& sAccount_Pkey);
    QString GetNewCode();
    QString Pkey() const { return m_Pkey; }
    Currency ValorLiquido() const { return m_ValorLiquido; }

private:
    void Preencher_Campos(Cls_Record& registro, const QString& empregado);

    QString m_Filial;
    Currency m_ValorLiquido;
    QString m_Pkey;
};
