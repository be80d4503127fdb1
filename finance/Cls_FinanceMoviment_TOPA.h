#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class Cls_Record;

// One share of a payable title's apportionment over cost centres.
class Cls_Finance_Moviment_TOPA_A
{
public:
    QString Account_Pkey;
    double Percentual = 0;
};

// A title to pay: created with its yearly code, its cost-centre shares and its issue movement,
// updated, loaded and asked for its fine, interest and discount totals. Dates are texts as the
// terminal shows them (day first); a blank DataImpressao, DataVencimento or DataEmissao is
// stored as 1900-01-01, a blank Data_Carteira as NULL. Errors reach the caller.
class Cls_FinanceMoviment_TOPA
{
public:
    QString Documento;
    QString Descricao;
    QString Mofi_Fkey;
    QString Cash_Flow_Fkey;
    QString Dist_Fkey;
    QString DataImpressao;
    QString DataVencimento;
    QString DataEmissao;
    Currency ValorEmissao;
    QString Tyde_Fkey;
    QString Stde_Fkey;
    QString NumeroParcela;
    QString PlanoContas_Fkey;
    QString BancoPortador_Fkey;
    QString Observacao;
    QString Nota_Fkey;
    QString Position_Fkey;
    QString Payment_Type_Fkey;
    QString Data_Carteira;
    QString Baixa_Bank_Fkey;
    bool Auditado = false;
    QString Acer_Fkey;
    QString Selo_Fkey;
    QString Nota_Fiou_Pkey;
    QString Arrecadacao_Codigo;
    QString Arrecadacao_UF;
    QString Arrecadacao_Documento;
    QString Arrecadacao_Autenticacao;
    QString Projeto_ID;

    // The fine, interest and discount totals of the title's recorded movements.
    void Get_Valor_Juros_Multa_Desconto(const QString& sTopa_Pkey, double& dRET_Total_Multa, double& dRET_Total_Juros,
                                        double& dRET_Total_Desconto);
    // Appends a share, unless the cost centre already has one (the first stays).
    void Add_Account(const QString& sAcco_Pkey, double dParticipacao);
    void setFilial(const QString& sFilial) { m_Filial = sFilial; }
    // The wider suite's receipt form is not part of this program: always raises.
    [[noreturn]] void Show_Ticket(const QString& sDist_Pkey, Currency cValor, const QString& sCedente,
                                  const QDate& dData_Recibo, const QString& sObservacao, const QString& sTopa_Pkey,
                                  const QString& sTore_Pkey);
    // Inserts the title, its shares and its issue movement; the new key goes to sRET_Topa_Pkey.
    // The code is drawn in the writing transaction: the one asked for with bUseTransaction
    // (rolled back when the posting fails), else a level of this call's own (committed with the
    // title row whatever the posting answers). True when the posting succeeded.
    bool Add(bool bUseTransaction, QString& sRET_Topa_Pkey);
    // The next code for the company and the workstation's year, at least six digits.
    QString GetNewCode();
    // Fills every field that Update writes, the branch and the shares from the stored title;
    // false, changing nothing, when no title has the key.
    bool Load(const QString& sAccount_Pkey);
    qint32 Natureza() const { return 1; }
    QString Pkey() const { return m_Pkey; }
    // Rewrites the title's changeable columns and its shares, in one level; false, with nothing
    // changed, when no title has the key.
    bool Update(const QString& sTopa_Pkey);
    Currency ValorLiquido() const { return m_ValorLiquido; }
    const QList<Cls_Finance_Moviment_TOPA_A>& Rateio() const { return m_Rateio; }

private:
    void Preencher_Campos(Cls_Record& registro, const QString& empregado);
    void Gravar_Rateio(const QString& sTopa_Pkey);

    QString m_Filial;
    Currency m_ValorLiquido;
    QString m_Pkey;
    QList<Cls_Finance_Moviment_TOPA_A> m_Rateio;
};
