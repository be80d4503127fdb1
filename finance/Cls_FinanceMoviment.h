#pragma once

#include "core/Currency.h"
#include "finance/Cls_FinanceMoviment_History.h"
#include "finance/Cls_FinanceMoviment_Inv_Hist.h"
#include "finance/Cls_FinanceMoviment_TOPA.h"
#include "finance/Cls_FinanceMoviment_TORE.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// One cheque that a bank movement carries: its key, and whether it enters as a reversal.
struct ChequeMovimento
{
    QString Chec_Pkey;
    bool Estorno = false;
};

// The finance engine: movements on titles to pay (nature 1) and to receive (nature 2), the
// isolated-portfolio check, and bank movements with their three running balances. Every
// operation works on the shared connection; nothing is kept between calls. Errors are not
// trapped: they reach the caller as platform::Error.
class Cls_FinanceMoviment
{
public:
    Cls_FinanceMoviment();
    ~Cls_FinanceMoviment();
    Cls_FinanceMoviment(const Cls_FinanceMoviment&) = delete;
    Cls_FinanceMoviment& operator=(const Cls_FinanceMoviment&) = delete;

    Cls_FinanceMoviment_TOPA& Account_ToPay() { return *m_Account_ToPay; }
    Cls_FinanceMoviment_TORE& Account_ToReceive() { return *m_Account_ToReceive; }
    Cls_FinanceMoviment_History& History() { return *m_History; }
    Cls_FinanceMoviment_Inv_Hist& Invoice_History() { return *m_Invoice_History; }

    // Inserts one bank movement of the account sBacc_Fkey with its key, per-day order and
    // balances, and links the cheques given (objCheck_Collection may be null). The key goes to
    // CurrentKey. With bOpenTransaction the shared transaction is begun here and left open for
    // the caller to end. False, with nothing written or begun, for a blank account or one that
    // does not exist; else true when it returns.
    bool Add_Bank_Moviment(bool bConciliado, const QString& sDataBase, const QString& sBacc_Fkey,
                           const QString& sDocumento, Currency cValor, qint32 Natureza, const QString& sHistorico,
                           bool bOpenTransaction, const QList<ChequeMovimento>* objCheck_Collection,
                           QString& CurrentKey, const QString& sChave_Transferencia,
                           const QString& sBamo_Original_Estornado_Pkey, const QString& sHifn_Pkey,
                           const QString& sAcpa_Pkey, bool bRecalcular_Saldo);

    // Posts one movement of type FinanceCode on the title AccountPkey and changes the title's
    // amounts by the type's factors, in the database. A DateOperation on 1900-01-01 becomes the
    // server's current date and time, here and for the caller. False, with nothing written,
    // when the type does not exist (a commission simulation is written all the same and leaves
    // the title unchanged).
    bool Add_Account_Moviment(bool bUseTransaction, qint32 MovimentType, const QString& FinanceCode,
                              const QString& AccountPkey, const QString& BankMovimentPkey, Currency Value,
                              const QString& Memo, QDateTime& DateOperation, qint32 lLote, bool bSimulacao_Comissao,
                              const QString& sMemoCheques, const QString& sAcpa_Pkey, const QString& sAcer_Pkey,
                              const QString& sPamo_Remo_Estornado_Pkey, const QString& sPamo_Brti_Id);

    // The account's balance after its last movement up to the end of the reference day (a
    // blank or invalid date: no limit). Tipo 1 reconciled, 2 not reconciled, 3 all.
    Currency GetSaldo(const QString& sAccount_Pkey, qint32 Tipo, const QString& sDataReferencia);

    // Rewrites the balances and the per-day order of the account's movements from the start
    // of the reference day on, under the write lock. Always true when it returns.
    bool RecalculaSaldo(const QString& sAccount_Pkey, const QString& sDataReferencia);

    // Takes the movement sMoviment_Pkey (nature 1 or 2) off its title as if never posted: its
    // effect on the title's amounts, its commissions, its bank movement with the cheque links
    // (the cheques take the first status code) and the account's balances from the day before;
    // and with it every other movement of its batch on the same title, all in one transaction.
    // False, with the shared transaction rolled back (a caller's enclosing work included), when
    // the movement does not exist; errors reach the caller with that transaction undone.
    bool Remove_Account_Moviment(const QString& sMoviment_Pkey, qint32 MovimentType);

    // Deletes the title with its movements (newest first, each removed as above) and every row
    // that names it, in one level. True when deleted or when there is no such title; false, with
    // the shared transaction rolled back and the reason in sError_Msg, when it failed. A nature
    // other than 1 or 2 raises before anything.
    bool Delete(const QString& sTitulo_Pkey, qint32 MovimentType, QString& sError_Msg);

    // Whether the title may be deleted: its issue date inside the financial period
    // (mod_Coletor::gobjPeriodo_Financeiro), and none of its bank movements outside the period
    // or before its account's reconciliation date. When not, the reason goes to sObservacoes.
    bool Pode_Excluir(const QString& sTitulo_Pkey, qint32 MovimentType, QString& sObservacoes);

    // The credit account of a customer (which wins) or supplier: found, or opened in a level of
    // its own. Empty, with nothing written, when neither key is given.
    QString Abrir_Conta_Credito(const QString& sCust_Pkey, const QString& sDist_Pkey);
    // The next batch number over both movement tables, read under the lock hints: a caller that
    // draws and posts in one transaction holds its number.
    qint32 GetNext_Lote();
    // The face and open totals of an issued document's receivables and the last settlement or
    // renegotiation day (1900-01-01 for none), renegotiated new titles left out.
    void Get_Account_Position(const QString& sFiou_Pkey, Currency& cReturn_Valor_Emitido,
                              Currency& cReturn_Valor_Pendente, QDateTime& dLast_Paid_or_Reneg_Date);
    // What a settlement received through typed payment types and has not yet posted.
    double Get_Saldo_Pendente_Acerto(const QString& sAcer_Fkey);
    // The reconciled balance of the party's credit account, whose key goes to sRET_Bacc_Credito.
    double GetSaldo_Credito(const QString& sCust_Pkey, const QString& sDist_Pkey, QString& sRET_Bacc_Credito);
    // Whether the customer has cheques credited after today; their total and count, each once.
    bool Get_Cheque_Predatado(const QString& sCust_Pkey, double& dRET_Total, qint16& iRET_Qtde_Cheques);
    // Whether the party has open titles (not when overdue by fewer than iDias_Atraso days);
    // bOver_Due tells whether the oldest open one is past due.
    bool HasAccount_Pendent(qint32 eNatureza, const QString& sSacado_Cedente, bool& bOver_Due, qint16 iDias_Atraso);
    // The branch's default cost centre (else the one flagged default) as a list line: its
    // description, " | ", "100,00%" in the terminal's number format, then the percentage and
    // the key, each after 200 blanks. Empty when there is none.
    QString Pegar_Centro_Custo_Padrao_Combo(const QString& sFilial, QString& sRET_Acco_Pkey);

    // Whether the titles (of nature ePagarReceber) may be handled together: none lies in an
    // isolated portfolio, or all lie in the same one.
    bool Validar_Carteira_Isolada(qint32 ePagarReceber, const QStringList& objColecao_Titulos);

private:
    std::unique_ptr<Cls_FinanceMoviment_TOPA> m_Account_ToPay;
    std::unique_ptr<Cls_FinanceMoviment_TORE> m_Account_ToReceive;
    std::unique_ptr<Cls_FinanceMoviment_History> m_History;
    std::unique_ptr<Cls_FinanceMoviment_Inv_Hist> m_Invoice_History;
};
