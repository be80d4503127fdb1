/*
 * Posts and removes movements on payable and receivable titles and on bank accounts, keeping each
 * title's totals and each account's running balances in step. Add_Account_Moviment writes a title
 * movement and adds factor-weighted amounts to its title; remover_movimento takes off exactly
 * those amounts, and Remove_Account_Moviment and Delete drive it for a batch or a whole title.
 * Add_Bank_Moviment inserts a bank movement whose balances come from GetSaldo and can call
 * RecalculaSaldo, which rewrites balances and the daily order from a day on. The writers open a
 * Nivel level, and those that write bank movements hold that table first, so nested calls join one
 * transaction and take their locks in one order. The functions after them are mostly reads, plus
 * the opening of a credit account and the next batch number.
 */
#include "finance/Cls_FinanceMoviment.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Periodo_Financeiro.h"
#include "finance/financeiro_comum.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"

#include <QLocale>
#include <QMap>
#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace finance;

namespace {

// Origins named in the raised errors, the transaction levels and the sequence reads of the methods
// below.
const QString kOrigemConta = u"Cls_FinanceMoviment.Add_Account_Moviment()"_s;
const QString kOrigemBanco = u"Cls_FinanceMoviment.Add_Bank_Moviment()"_s;
const QString kOrigemRecalculo = u"Cls_FinanceMoviment.RecalculaSaldo()"_s;
const QString kOrigemCarteira = u"Cls_FinanceMoviment.Validar_Carteira_Isolada()"_s;

// A level left without commit() or release() (an error) undoes the outermost transaction, as
// the shared procedure always does.
using Nivel = mod_Coletor::NivelTransacao;

} // namespace

// Each of the four helpers is created here and owned through its unique pointer, so every instance
// starts with all of them present.
Cls_FinanceMoviment::Cls_FinanceMoviment()
    : m_Account_ToPay(std::make_unique<Cls_FinanceMoviment_TOPA>())
    , m_Account_ToReceive(std::make_unique<Cls_FinanceMoviment_TORE>())
    , m_History(std::make_unique<Cls_FinanceMoviment_History>())
    , m_Invoice_History(std::make_unique<Cls_FinanceMoviment_Inv_Hist>())
{
}

// Without the explicit resets the members would be destroyed in the reverse of their declaration
// order; resetting them here fixes the order.
Cls_FinanceMoviment::~Cls_FinanceMoviment()
{
    // Released in the order they were created, as the suite's callers expect.
    m_Account_ToPay.reset();
    m_Account_ToReceive.reset();
    m_History.reset();
    m_Invoice_History.reset();
}

// Posts one movement on a title of the family MovimentType names. It returns false, with nothing
// written, for an unknown finance type unless bSimulacao_Comissao is set. A simulation writes only
// the movement row; any other posting also adds the type's factors times the value to the title's
// totals.
bool Cls_FinanceMoviment::Add_Account_Moviment(bool bUseTransaction, qint32 MovimentType, const QString& FinanceCode,
                                               const QString& AccountPkey, const QString& BankMovimentPkey,
                                               Currency Value, const QString& Memo, QDateTime& DateOperation,
                                               qint32 lLote, bool bSimulacao_Comissao, const QString& sMemoCheques,
                                               const QString& sAcpa_Pkey, const QString& sAcer_Pkey,
                                               const QString& sPamo_Remo_Estornado_Pkey, const QString& sPamo_Brti_Id)
{
    using mod_Coletor::Executar_SQL;

    // The date 1900-01-01 means no date given: the server's date and time replace it, and the
    // caller sees the new value through the reference.
    if (DateOperation.date() == QDate(1900, 1, 1))
        DateOperation = mod_Coletor::Data_Hora_Servidor();

    // The type is read before anything is written: an unknown one leaves nothing behind,
    // whoever holds the transaction.
    const mod_Coletor::Recordset tipo
        = Executar_SQL(u"SELECT * FROM Moviment_Finance_Type (NOLOCK) WHERE mofi_pkey = ?"_s, nullptr,
                       mod_Coletor::adOptionUnspecified, { FinanceCode });
    // A commission simulation goes on for a type that is not found: its description is written
    // empty, and it returns before any title total would need the type's factors.
    const bool tipo_existe = tipo.is_open() && !tipo.eof();
    if (!tipo_existe && !bSimulacao_Comissao)
        return false;

    // The family supplies the movement table (movimento), the title table (titulo) and their
    // column prefixes m and t, from which every column name below is built.
    const std::optional<Familia> f = familia_de(MovimentType);
    Cls_Record registro;
    registro.setDatabaseType(2);
    if (f)
        registro.AddNew(f->movimento);
    // Without a nature the record refuses this first column (error 800) before anything runs.
    registro.Fd(f ? f->m + u'_' + f->t + u"_fkey"_s : u"pamo_topa_fkey"_s, AccountPkey, Fd_Text);
    // A payable movement keeps its bordero id, written as a number or as a raw NULL when blank.
    // Every other nature keeps the commission-simulation flag instead.
    if (MovimentType == 1) {
        const QString bordero = core::aparar(sPamo_Brti_Id);
        if (bordero.isEmpty())
            registro.Fd(u"pamo_brti_id"_s, u"NULL"_s, Fd_Raw);
        else
            registro.Fd(u"pamo_brti_id"_s, bordero, Fd_Long);
    } else {
        registro.Fd(u"remo_simulacao_comissao"_s, bSimulacao_Comissao, Fd_Boolean);
    }

    // The sequence is read and the row written under the write lock, so that two terminals
    // never number two movements of one title alike: in the caller's transaction, in the one
    // asked for, or in one of its own.
    Nivel nivel(kOrigemConta);
    Q_UNUSED(bUseTransaction); // with or without it, this level joins the caller's transaction
    const QString m = f->m;
    // The next sequence among this title's movements, read inside the level. The key is the
    // title's key with the sequence appended, so it is unique only while the sequence is unique
    // per title.
    const QString sequencia = proxima_sequencia(f->movimento, m + u"_sequ"_s, m + u'_' + f->t + u"_fkey = ?"_s,
                                                { AccountPkey }, kOrigemConta, u"do título %1"_s.arg(AccountPkey));
    registro.Fd(m + u"_pkey"_s, AccountPkey + sequencia, Fd_Text);
    registro.Fd(m + u"_sequ"_s, sequencia, Fd_Text);
    registro.Fd(m + u"_mofi_fkey"_s, FinanceCode, Fd_Text);
    // Without a type row (a simulation) the description is stored empty.
    registro.Fd(m + u"_mofi_desc"_s, tipo_existe ? core::texto(tipo.fields(u"mofi_desc"_s)) : QString(), Fd_Text);
    // The registration time is always the server's; the movement date is DateOperation, which may
    // be in the past.
    registro.Fd(m + u"_regi_date"_s, mod_Coletor::Data_Hora_Servidor(), Fd_Date);
    registro.Fd(m + u"_valu"_s, dinheiro(Value, 3), Fd_Text);
    registro.Fd(m + u"_memo"_s, Memo, Fd_Text);
    registro.Fd(m + u"_movi_date"_s, DateOperation, Fd_Date);
    registro.Fd(m + u"_num_cheque"_s, sMemoCheques, Fd_Text);
    // The bank movement's key is written only when non-blank, and the batch only when above zero;
    // otherwise those columns take the table's own value.
    if (!core::aparar(BankMovimentPkey).isEmpty())
        registro.Fd(m + u"_bamo_fkey"_s, BankMovimentPkey, Fd_Text);
    if (lLote > 0)
        registro.Fd(m + u"_lote"_s, lLote, Fd_Long);
    // A blank key for the payment type, the settlement or the reversed movement is stored as a
    // typed null, not as an empty string.
    registro.Fd(m + u"_acpa_fkey"_s, sAcpa_Pkey.isEmpty() ? nulo_texto() : QVariant(sAcpa_Pkey), Fd_Text);
    registro.Fd(m + u"_acer_fkey"_s, sAcer_Pkey.isEmpty() ? nulo_texto() : QVariant(sAcer_Pkey), Fd_Text);
    // The prefix fills both places: with m as pamo the column is pamo_mov_estornado_pamo_fkey.
    registro.Fd(u"%1_mov_estornado_%1_fkey"_s.arg(m),
                sPamo_Remo_Estornado_Pkey.isEmpty() ? nulo_texto() : QVariant(sPamo_Remo_Estornado_Pkey), Fd_Text);
    registro.CreateSQL();
    Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);

    // A simulation commits its row alone: the title's totals are left as they were.
    if (bSimulacao_Comissao) {
        nivel.commit();
        return true;
    }

    // Each amount grows by factor x value, cut to two decimals, added by the database to the
    // value it holds. The value is the one the row keeps (three decimals), so that the removal,
    // which has only the row, takes off exactly what was added here.
    const Currency guardado = Value.cut(3);
    // Factors are read from the type row as Currency, one per title column.
    const auto fator = [&](const QString& coluna) { return Currency::from_variant(tipo.fields(coluna)); };
    // Example: a value of 10.0057 is kept as 10.005; with factor 1 the title gains 10.00, and the
    // removal later subtracts the same 10.00 from the same stored 10.005.
    const auto parcela
        = [&](Currency fator_coluna) { return dinheiro(Currency::cut_product(fator_coluna, guardado, 2), 2); };
    const QString t = f->t;
    const auto incremento
        = [&](const QString& coluna) { return coluna + u" = "_s + coluna + u" + (CAST(? AS DECIMAL(19,2)))"_s; };
    // The four totals always move. The SET items and the bound values are built in the same order,
    // since the parameters are matched by position.
    QStringList colunas { incremento(t + u"_valu"_s), incremento(t + u"_valu_liqu"_s),
                          incremento(t + u"_othe_tax__valu"_s), incremento(t + u"_disc_valu"_s) };
    QVariantList valores { parcela(fator(u"mofi_valo_nomina"_s)), parcela(fator(u"mofi_valo_liquid"_s)),
                           parcela(fator(u"mofi_valo_acresc"_s)), parcela(fator(u"mofi_valo_descon"_s)) };
    // A settling or reversing type also moves the paid amount, by minus the liquid factor.
    // Example: a liquid factor of -1 on 50.00 lowers the liquid value by 50.00 and raises the paid
    // value by 50.00.
    if (core::sim(tipo.fields(u"mofi_quit"_s)) || core::sim(tipo.fields(u"mofi_estorno"_s))) {
        colunas << incremento(t + u"_paid_valu"_s);
        valores << parcela(-fator(u"mofi_valo_liquid"_s));
    }
    // The title's key is bound last, for the WHERE placeholder.
    valores << AccountPkey;
    Executar_SQL(u"UPDATE "_s + f->titulo + u" SET "_s + colunas.join(u", "_s) + u" WHERE "_s + t + u"_pkey = ?"_s,
                 nullptr, mod_Coletor::adExecuteNoRecords, valores);
    nivel.commit();
    return true;
}

// True when the titles do not mix an isolated portfolio with others. That holds when none of them
// sits in a position with isolated grouping, or when all sit in one such position. Titles in
// several isolated positions, or only some of them in one, give false. An unknown nature raises.
bool Cls_FinanceMoviment::Validar_Carteira_Isolada(qint32 ePagarReceber, const QStringList& objColecao_Titulos)
{
    // No title, no portfolio to mix.
    if (objColecao_Titulos.isEmpty())
        return true;
    const std::optional<Familia> f = familia_de(ePagarReceber);
    if (!f)
        throw platform::Error(-1, kOrigemCarteira,
                              u"Natureza de título inválida: %1 (1 a pagar, 2 a receber)."_s.arg(ePagarReceber));
    const QString& t = f->t;
    QStringList marcas;
    QVariantList chaves;
    // One placeholder per title, each key bound rather than written into the text.
    for (const QString& chave : objColecao_Titulos) {
        marcas << u"?"_s;
        chaves << chave;
    }
    const mod_Coletor::Recordset rs = mod_Coletor::Executar_SQL(
        u"SELECT %1_acpo_fkey, COUNT(%1_acpo_fkey) AS Total FROM %2 INNER JOIN Account_Position ON %1_acpo_fkey = "
        "acpo_pkey WHERE acpo_agrupamento_isolado = 1 AND %1_pkey IN (%3) GROUP BY %1_acpo_fkey"_s.arg(
            t, f->titulo, marcas.join(u", "_s)),
        nullptr, mod_Coletor::adOptionUnspecified, chaves);
    // No row: no listed title is in an isolated position.
    if (!rs.is_open() || rs.eof())
        return true;
    // Two groups: the titles span two isolated positions.
    if (rs.record_count() > 1)
        return false;
    // Every title must be in that one position. Example: three titles with Total 3 pass; with
    // Total 2 one of them lies outside it. A key listed twice is counted once by IN, so such a
    // list fails here.
    return rs.fields(u"Total"_s).toLongLong() == objColecao_Titulos.size();
}

// Inserts one bank movement on an existing account and returns its key in CurrentKey. Nature 2
// stores the value negated. The stored balances are the account's newest balances plus this value;
// cheques are linked and given a status. With bRecalcular_Saldo the balances are rewritten from
// the day before the reference. With bOpenTransaction the level is released, not committed.
bool Cls_FinanceMoviment::Add_Bank_Moviment(bool bConciliado, const QString& sDataBase, const QString& sBacc_Fkey,
                                            const QString& sDocumento, Currency cValor, qint32 Natureza,
                                            const QString& sHistorico, bool bOpenTransaction,
                                            const QList<ChequeMovimento>* objCheck_Collection, QString& CurrentKey,
                                            const QString& sChave_Transferencia,
                                            const QString& sBamo_Original_Estornado_Pkey, const QString& sHifn_Pkey,
                                            const QString& sAcpa_Pkey, bool bRecalcular_Saldo)
{
    using mod_Coletor::Executar_SQL;

    // The base date is parsed before anything else, with this method's origin for the error
    // data_obrigatoria reports.
    const QDateTime base = data_obrigatoria(sDataBase, kOrigemBanco);

    // A movement for no account, or for one that does not exist, is refused before anything
    // is begun: the caller's transaction stays as it was.
    const QString conta = core::aparar(sBacc_Fkey);
    // These refusals come before the level, so they leave no lock and no transaction behind.
    if (conta.isEmpty()
        || Executar_SQL(u"SELECT bacc_pkey FROM Bank_Account WHERE bacc_pkey = ?"_s, nullptr,
                        mod_Coletor::adOptionUnspecified, { sBacc_Fkey })
               .eof())
        return false;

    // From the locks to the insert: the transaction the caller asked for (left open for it),
    // else one of this call's own (or the caller's, joined). On the server the bank movements'
    // table is held first, as by every transaction that writes them (a removal, a deletion), so
    // that none waits for another's table while holding what that one needs; the account's row
    // then keeps its check true to the commit. The clock is read only then, so that a movement
    // dated today never lands before one already written while taking its balance after it.
    Nivel nivel(kOrigemBanco);
    travar_movimentos_bancarios();
    Executar_SQL(u"SELECT bacc_pkey FROM Bank_Account WITH (UPDLOCK, HOLDLOCK) WHERE bacc_pkey = ?"_s, nullptr,
                 mod_Coletor::adOptionUnspecified, { sBacc_Fkey });
    const QDateTime agora = platform::db::WorkstationClock::now();
    const QDate hoje = agora.date();
    // A reconciled movement, or one dated on another day, takes the base date as its reference. An
    // unreconciled movement for today takes the clock's time instead. Example: base today at 00:00
    // with bConciliado false gives now as the reference; base tomorrow keeps tomorrow.
    const QDateTime referencia = bConciliado || base.date() != hoje ? base : agora;
    // The key's day is the registration day (today), not the reference day.
    const QString dia_registro = hoje.toString(u"ddMMyyyy"_s);

    // The sequence counts this account's movements registered today, so key plus day plus sequence
    // is unique per account.
    const QString sequencia
        = proxima_sequencia(u"Bank_Account_Moviment"_s, u"bamo_sequ"_s, u"bamo_bacc_fkey = ? AND bamo_data_seri = ?"_s,
                            { sBacc_Fkey, dia_registro }, kOrigemBanco,
                            u"da conta %1 no dia %2"_s.arg(sBacc_Fkey, hoje.toString(u"dd/MM/yyyy"_s)));
    // The reference day as a range of dates, which the index on the date answers.
    const QDateTime dia_inicio(referencia.date(), QTime(0, 0));
    // The order within the reference day is taken over every account's movements of that day,
    // since the WHERE names no account, and the range is held under the lock until the commit.
    const qint64 maior_ordem
        = core::texto(Executar_SQL(u"SELECT MAX(bamo_sequ_refe) FROM Bank_Account_Moviment WITH "
                                   "(UPDLOCK, HOLDLOCK) WHERE bamo_data_refe >= ? AND "
                                   "bamo_data_refe < ?"_s,
                                   nullptr, mod_Coletor::adOptionUnspecified, { dia_inicio, dia_inicio.addDays(1) })
                          .fields(0))
              .toLongLong();
    // An empty day gives a null maximum, read as 0, so the first movement gets order 1. A day
    // whose highest is 4 gives 5.
    const qint64 ordem = maior_ordem <= 0 ? 1 : maior_ordem + 1;
    // Example: account A, registered on the 5th of the 3rd month of a year Y, sequence S gives the
    // key A + 0503Y + S.
    const QString chave = sBacc_Fkey + dia_registro + sequencia;

    Cls_Record registro;
    registro.setDatabaseType(2);
    registro.AddNew(u"Bank_Account_Moviment"_s);
    registro.Fd(u"bamo_pkey"_s, chave, Fd_Text);
    registro.Fd(u"bamo_bacc_fkey"_s, sBacc_Fkey, Fd_Text);
    registro.Fd(u"bamo_data_seri"_s, dia_registro, Fd_Text);
    registro.Fd(u"bamo_sequ"_s, sequencia, Fd_Text);
    const QString documento = core::aparar(sDocumento);
    // The document number is trimmed and kept to at most 20 characters; a blank one is not
    // written.
    if (!documento.isEmpty())
        registro.Fd(u"bamo_docu_numb"_s, core::cortar(documento, 20), Fd_Text);
    registro.Fd(u"bamo_data_regi"_s, agora, Fd_Date);
    // A reconciled movement records the bank's date as the base date.
    if (bConciliado) {
        registro.Fd(u"bamo_data_bank"_s, base, Fd_Date);
        registro.Fd(u"bamo_conc"_s, true, Fd_Boolean);
    } else {
        // Predated: a day after today, compared as dates.
        if (hoje < base.date())
            registro.Fd(u"bamo_data_pred"_s, base, Fd_Date);
        registro.Fd(u"bamo_conc"_s, false, Fd_Boolean);
    }
    registro.Fd(u"bamo_data_refe"_s, referencia, Fd_Date);
    registro.Fd(u"bamo_sequ_refe"_s, ordem, Fd_Own_Type);
    // Nature 2 is an outflow. Example: 100.00 with nature 2 stores -100.00 and lowers each balance
    // by 100.00.
    const Currency valor = Natureza == 2 ? -cValor : cValor;
    registro.Fd(u"bamo_valu"_s, dinheiro(valor, 3), Fd_Text);
    // The balances are the newest row's (by reference date and order) plus this value. Example:
    // newest total 500.00 plus -100.00 stores 400.00. Only the reconciled or the unreconciled
    // column is filled, the one matching bConciliado; the other stays null.
    registro.Fd(u"bamo_sald"_s, dinheiro(GetSaldo(sBacc_Fkey, 3, QString()) + valor, 3), Fd_Text);
    if (bConciliado)
        registro.Fd(u"bamo_sald_conc"_s, dinheiro(GetSaldo(sBacc_Fkey, 1, QString()) + valor, 3), Fd_Text);
    else
        registro.Fd(u"bamo_sald_notc"_s, dinheiro(GetSaldo(sBacc_Fkey, 2, QString()) + valor, 3), Fd_Text);
    registro.Fd(u"bamo_hist"_s, core::aparar(sHistorico), Fd_Text);
    registro.Fd(u"bamo_chave_transf"_s, texto_ou_nulo(sChave_Transferencia), Fd_Text);
    registro.Fd(u"bamo_mov_estornado_bamo_fkey"_s, texto_ou_nulo(sBamo_Original_Estornado_Pkey), Fd_Text);
    registro.Fd(u"bamo_hifn_fkey"_s, texto_ou_nulo(sHifn_Pkey), Fd_Text);
    registro.Fd(u"bamo_acpa_fkey"_s, texto_ou_nulo(sAcpa_Pkey), Fd_Text);
    registro.CreateSQL();
    Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);

    // The cheque statuses are loaded once and then read by index: 2 for a reconciled movement, 1
    // otherwise.
    if (objCheck_Collection) {
        if (!mod_Coletor::Status_Cheque_Carregado())
            mod_Coletor::Carregar_Status_Cheque();
        const QString status = mod_Coletor::gtStatus_Cheque[bConciliado ? 2 : 1];
        for (const ChequeMovimento& cheque : *objCheck_Collection) {
            // The same record is reused: AddNew restarts it for each cheque's link row.
            registro.AddNew(u"Bank_Account_Moviment_Checks"_s);
            registro.Fd(u"bach_bamo_fkey"_s, chave, Fd_Text);
            registro.Fd(u"bach_chec_fkey"_s, cheque.Chec_Pkey, Fd_Text);
            registro.Fd(u"bach_chec_estorno"_s, cheque.Estorno, Fd_Boolean);
            registro.CreateSQL();
            Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);
            // Each cheque takes the status right after its link row is inserted.
            Executar_SQL(u"UPDATE Checks SET chec_stat = ? WHERE chec_pkey = ?"_s, nullptr,
                         mod_Coletor::adExecuteNoRecords, { status, cheque.Chec_Pkey });
        }
    }

    // The key reaches the caller before the optional recalculation and the commit.
    CurrentKey = chave;

    // The rewrite starts the day before the reference. Example: a reference on day D passes D-1,
    // and RecalculaSaldo then reads from D-1 at 00:00 with balances as of the end of D-2.
    if (bRecalcular_Saldo)
        RecalculaSaldo(sBacc_Fkey, referencia.date().addDays(-1).toString(u"dd/MM/yyyy"_s));

    // release leaves the transaction open for the caller to commit; otherwise this level commits,
    // or only joins the caller's transaction.
    if (bOpenTransaction)
        nivel.release();
    else
        nivel.commit();
    return true;
}

// The newest stored balance of an account: Tipo 1 reconciled, 2 unreconciled, 3 total. Any other
// Tipo, or no matching movement, gives a zero Currency.
Currency Cls_FinanceMoviment::GetSaldo(const QString& sAccount_Pkey, qint32 Tipo, const QString& sDataReferencia)
{
    QString coluna;
    QString sql = u"SELECT TOP 1 bamo_data_regi, bamo_data_pred, bamo_data_bank, bamo_data_refe AS Referencia, "
                  "bamo_sald, bamo_sald_conc, bamo_sald_notc FROM Bank_Account_Moviment (NOLOCK) WHERE "
                  "bamo_bacc_fkey = ?"_s;
    QVariantList valores { sAccount_Pkey };
    // Types 1 and 2 read only rows of their own reconciliation state that carry their column; type
    // 3 reads any row.
    switch (Tipo) {
    case 1:
        sql += u" AND bamo_conc = '1' AND NOT bamo_sald_conc IS NULL"_s;
        coluna = u"bamo_sald_conc"_s;
        break;
    case 2:
        sql += u" AND bamo_conc = '0' AND NOT bamo_sald_notc IS NULL"_s;
        coluna = u"bamo_sald_notc"_s;
        break;
    case 3:
        coluna = u"bamo_sald"_s;
        break;
    default:
        return {};
    }
    // When the text gives a date, rows up to the end of that day count. Example: day D limits to D
    // 23:59:59.
    if (const auto limite = ler_data(sDataReferencia)) {
        sql += u" AND bamo_data_refe <= ?"_s;
        valores << QDateTime(limite->date(), QTime(23, 59, 59));
    }
    // Newest first by reference date, then by order within the day, so TOP 1 is the last movement
    // of the latest day.
    sql += u" ORDER BY bamo_data_refe DESC, bamo_sequ_refe DESC"_s;
    const mod_Coletor::Recordset rs
        = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    if (!rs.is_open() || rs.eof())
        return {};
    return Currency::from_variant(rs.fields(coluna));
}

// Rewrites an account's three balances and the order within each day for every movement from the
// given day on, starting from the balances as of the day before. It always returns true; a failure
// raises.
bool Cls_FinanceMoviment::RecalculaSaldo(const QString& sAccount_Pkey, const QString& sDataReferencia)
{
    const QDate dia = data_obrigatoria(sDataReferencia, kOrigemRecalculo).date();

    // The lock comes first and holds to the outermost commit: on the server the exclusive
    // table lock of the read below, on the embedded database the write transaction begun
    // here. The opening balances are then read with every movement committed before them.
    Nivel nivel(kOrigemRecalculo);
    const mod_Coletor::Recordset rs = mod_Coletor::Executar_SQL(
        u"SELECT bamo_pkey, bamo_data_refe, bamo_valu, bamo_conc, bamo_sequ_refe FROM Bank_Account_Moviment WITH "
        "(TABLOCKX) WHERE bamo_bacc_fkey = ? AND bamo_data_refe >= ? ORDER BY bamo_data_refe, bamo_sequ_refe"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sAccount_Pkey, QDateTime(dia, QTime(0, 0)) });

    // The opening balances are those at the end of the day before, each looked up on its own.
    const QString vespera = dia.addDays(-1).toString(u"yyyy-MM-dd"_s);
    Currency total = GetSaldo(sAccount_Pkey, 3, vespera);
    Currency conciliado = GetSaldo(sAccount_Pkey, 1, vespera);
    Currency nao_conciliado = GetSaldo(sAccount_Pkey, 2, vespera);

    // The order within the day is written only where it changes: it is a column of the
    // account's and the day's indexes, which a write of it rewrites even with the same value,
    // and a rewrite from a day on leaves the order of every later day as it was.
    const QString atualizar = u"UPDATE Bank_Account_Moviment SET bamo_sald = ?, bamo_sald_conc = ?, bamo_sald_notc = "
                              "?, bamo_sequ_refe = ? WHERE bamo_pkey = ?"_s;
    const QString atualizar_saldos = u"UPDATE Bank_Account_Moviment SET bamo_sald = ?, bamo_sald_conc = ?, "
                                     "bamo_sald_notc = ? WHERE bamo_pkey = ?"_s;
    // The column positions are looked up once, outside the loop.
    const int c_chave = rs.field_index(u"bamo_pkey"_s);
    const int c_data = rs.field_index(u"bamo_data_refe"_s);
    const int c_valor = rs.field_index(u"bamo_valu"_s);
    const int c_conc = rs.field_index(u"bamo_conc"_s);
    const int c_ordem = rs.field_index(u"bamo_sequ_refe"_s);
    // The order restarts at 1 with each new day. Example: one day's rows stored with orders 1 and
    // 3 are rewritten as 1 and 2.
    qint32 ordem = 1;
    QDate dia_atual = dia;
    for (const QVariantList& linha : rs.rows()) {
        const QDate dia_linha = linha[c_data].toDateTime().date();
        if (dia_linha != dia_atual) {
            dia_atual = dia_linha;
            ordem = 1;
        }
        const Currency valor = Currency::from_variant(linha[c_valor]);
        // Each row adds to the total and to the balance of its own state. Example: opening total
        // 100, reconciled 60, unreconciled 40, then an unreconciled +10 gives total 110 and
        // unreconciled 50; that row's reconciled column is written null.
        const bool conc = core::sim(linha[c_conc]);
        total += valor;
        if (conc)
            conciliado += valor;
        else
            nao_conciliado += valor;
        // Only the column for the row's own state gets a balance; the other is set null.
        QVariantList valores { dinheiro(total, 3), conc ? QVariant(dinheiro(conciliado, 3)) : nulo_texto(),
                               conc ? nulo_texto() : QVariant(dinheiro(nao_conciliado, 3)) };
        const QVariant& ordem_gravada = linha[c_ordem];
        // A null stored order never counts as the same, so it is always written.
        const bool mesma_ordem = !ordem_gravada.isNull() && ordem_gravada.toLongLong() == ordem;
        if (!mesma_ordem)
            valores << ordem;
        valores << linha[c_chave];
        // The order column is left out of the statement when it would not change.
        mod_Coletor::Executar_SQL(mesma_ordem ? atualizar_saldos : atualizar, nullptr, mod_Coletor::adExecuteNoRecords,
                                  valores);
        ++ordem;
    }
    nivel.commit();
    return true;
}

namespace {

// Origins of the removal, deletion and period-check errors.
const QString kOrigemRemocao = u"Cls_FinanceMoviment.Remove_Account_Moviment()"_s;
const QString kOrigemExclusao = u"Cls_FinanceMoviment.Delete()"_s;
const QString kOrigemPeriodo = u"Cls_FinanceMoviment.Pode_Excluir()"_s;

// The value passes through Numero_Texto_SQL with two decimals before it becomes Currency, so a
// null or text value is read as that function renders it.
Currency valor_lido(const QVariant& valor)
{
    return Currency::from_text(mod_Coletor::Numero_Texto_SQL(valor, 2));
}

// The increment the database adds to a column: the amount with two decimals, further ones cut.
QString incremento(const QString& coluna)
{
    return coluna + u" = "_s + coluna + u" + (CAST(? AS DECIMAL(19,2)))"_s;
}

// One movement taken off its title, inside the caller's level (which holds the bank movements'
// table). The account of a bank movement removed goes into `recalcular` with the day its
// balances are to be rewritten from, the earliest of the batch's. False when the movement is
// gone.
bool remover_movimento(const Familia& f, const QString& chave, QMap<QString, QDate>& recalcular)
{
    using mod_Coletor::Executar_SQL;
    const QString& m = f.m;
    const QString& t = f.t;
    // The movement's row is held until the commit while its type, batch, bank movement, value and
    // title are read.
    const mod_Coletor::Recordset mov = Executar_SQL(
        u"SELECT %1_mofi_fkey AS Tipo, %1_lote AS Lote, %1_bamo_fkey AS Banco, %1_valu AS Valor, %1_%2_fkey AS "
        "Titulo FROM %3 WITH (UPDLOCK, HOLDLOCK) WHERE %1_pkey = ?"_s.arg(m, t, f.movimento),
        nullptr, mod_Coletor::adOptionUnspecified, { chave });
    if (!mov.is_open() || mov.eof())
        return false;
    // A blank or non-numeric batch reads as 0, which the later batch checks treat as no batch.
    const qint64 lote = core::texto(mov.fields(u"Lote"_s)).toLongLong();
    const QString banco = core::aparar(core::texto(mov.fields(u"Banco"_s)));
    // The value as the row keeps it (three decimals), as the posting took each increment from
    // it: cut to two here, a factor times the third decimal would stay on the title.
    const Currency valor = Currency::from_variant(mov.fields(u"Valor"_s)).cut(3);
    const QString titulo = core::texto(mov.fields(u"Titulo"_s));
    const mod_Coletor::Recordset tipo
        = Executar_SQL(u"SELECT * FROM Moviment_Finance_Type (NOLOCK) WHERE mofi_pkey = ?"_s, nullptr,
                       mod_Coletor::adOptionUnspecified, { mov.fields(u"Tipo"_s) });
    // When the type is gone the row is still deleted, but the title's totals are left as they are.
    const bool tipo_existe = tipo.is_open() && !tipo.eof();

    // A receivable movement's commissions are deleted before the movement itself.
    if (f.m == u"remo"_s)
        Executar_SQL(u"DELETE FROM Account_Comission WHERE acom_remo_fkey = ?"_s, nullptr,
                     mod_Coletor::adExecuteNoRecords, { chave });
    qint64 apagados = 0;
    // Zero rows deleted means the row went away after the read; the caller then stops with false.
    Executar_SQL(u"DELETE FROM %1 WHERE %2_pkey = ?"_s.arg(f.movimento, m), &apagados, mod_Coletor::adExecuteNoRecords,
                 { chave });
    if (apagados == 0)
        return false;

    if (tipo_existe) {
        const auto fator = [&](const QString& coluna) { return Currency::from_variant(tipo.fields(coluna)); };
        // The posting's parcel with its sign turned. Example: factor 1 on the stored 10.005 was
        // +10.00; here it is -10.00.
        const auto parcela = [&](Currency f_coluna) { return dinheiro(-Currency::cut_product(f_coluna, valor, 2), 2); };
        QStringList colunas { incremento(t + u"_valu"_s), incremento(t + u"_valu_liqu"_s),
                              incremento(t + u"_othe_tax__valu"_s), incremento(t + u"_disc_valu"_s) };
        QVariantList valores { parcela(fator(u"mofi_valo_nomina"_s)), parcela(fator(u"mofi_valo_liquid"_s)),
                               parcela(fator(u"mofi_valo_acresc"_s)), parcela(fator(u"mofi_valo_descon"_s)) };
        if (core::sim(tipo.fields(u"mofi_quit"_s)) || core::sim(tipo.fields(u"mofi_estorno"_s))) {
            colunas << incremento(t + u"_paid_valu"_s);
            valores << parcela(-fator(u"mofi_valo_liquid"_s));
        }
        // The title's key is bound last, matching the WHERE placeholder.
        valores << titulo;
        Executar_SQL(u"UPDATE "_s + f.titulo + u" SET "_s + colunas.join(u", "_s) + u" WHERE "_s + t + u"_pkey = ?"_s,
                     nullptr, mod_Coletor::adExecuteNoRecords, valores);

        // A credit of a batch on a title whose issue movement is worth nothing goes back to it.
        if (core::sim(tipo.fields(u"mofi_credito"_s)) && lote > 0) {
            // The issue movement decides the write to itself: held from this read to the commit.
            const mod_Coletor::Recordset emissao = Executar_SQL(
                u"SELECT TOP 1 %1_pkey AS Chave, %1_valu AS Valor FROM %2 WITH (UPDLOCK, HOLDLOCK) INNER JOIN "
                "Moviment_Finance_Type ON %1_mofi_fkey = mofi_pkey WHERE %1_%3_fkey = ? AND mofi_emissao = 1"_s.arg(
                    m, f.movimento, t),
                nullptr, mod_Coletor::adOptionUnspecified, { titulo });
            const bool tem_emissao = emissao.is_open() && !emissao.eof();
            // It applies when the title has no issue movement, or has one whose value reads as
            // zero.
            if (!tem_emissao || valor_lido(emissao.fields(u"Valor"_s)) == Currency()) {
                // The issue movement gets the value back unless the type is a reversal; the
                // title's liquid value gets it in either case. Example: a credit of 30.00 from a
                // batch on a title with a zero issue movement brings that movement to 30.00 and
                // the liquid value up by 30.00.
                if (tem_emissao && !core::sim(tipo.fields(u"mofi_estorno"_s)))
                    Executar_SQL(u"UPDATE %1 SET %2_valu = %2_valu + CAST(? AS DECIMAL(19,2)) WHERE %2_pkey = ?"_s.arg(
                                     f.movimento, m),
                                 nullptr, mod_Coletor::adExecuteNoRecords,
                                 { dinheiro(valor, 2), emissao.fields(u"Chave"_s) });
                Executar_SQL(u"UPDATE %1 SET %2_valu_liqu = %2_valu_liqu + CAST(? AS DECIMAL(19,2)) WHERE %2_pkey = "
                             "?"_s.arg(f.titulo, t),
                             nullptr, mod_Coletor::adExecuteNoRecords, { dinheiro(valor, 2), titulo });
            }
        }
    }

    // A movement with no bank movement is finished once its title is settled.
    if (banco.isEmpty())
        return true;
    // A bank movement another movement of the batch already took with it: nothing to undo.
    const mod_Coletor::Recordset bamo
        = Executar_SQL(u"SELECT bamo_bacc_fkey, bamo_data_refe FROM Bank_Account_Moviment WHERE bamo_pkey = ?"_s,
                       nullptr, mod_Coletor::adOptionUnspecified, { banco });
    if (!bamo.is_open() || bamo.eof())
        return true;
    // The account and reference day are read before the row is deleted, since the balances must be
    // rewritten after it.
    const QString conta = core::aparar(core::texto(bamo.fields(0)));
    const QDate referencia = bamo.fields(1).toDateTime().date();
    // The cheques of the bank movement go back to status index 0 before their links are deleted.
    if (!mod_Coletor::Status_Cheque_Carregado())
        mod_Coletor::Carregar_Status_Cheque();
    Executar_SQL(u"UPDATE Checks SET chec_stat = ? WHERE chec_pkey IN (SELECT bach_chec_fkey FROM "
                 "Bank_Account_Moviment_Checks WHERE bach_bamo_fkey = ?)"_s,
                 nullptr, mod_Coletor::adExecuteNoRecords, { mod_Coletor::gtStatus_Cheque[0], banco });
    Executar_SQL(u"DELETE FROM Bank_Account_Moviment_Checks WHERE bach_bamo_fkey = ?"_s, nullptr,
                 mod_Coletor::adExecuteNoRecords, { banco });
    // Reversals that pointed at this movement lose the link before it is deleted.
    Executar_SQL(u"UPDATE Bank_Account_Moviment SET bamo_mov_estornado_bamo_fkey = NULL WHERE "
                 "bamo_mov_estornado_bamo_fkey = ?"_s,
                 nullptr, mod_Coletor::adExecuteNoRecords, { banco });
    Executar_SQL(u"DELETE FROM Bank_Account_Moviment WHERE bamo_pkey = ?"_s, nullptr, mod_Coletor::adExecuteNoRecords,
                 { banco });
    // The rewrite starts the day before the reference, and only the earliest day per account is
    // kept. Example: bank movements on days 10 and 8 leave day 7 for that account.
    const QDate desde = referencia.addDays(-1);
    if (!recalcular.contains(conta) || desde < recalcular[conta])
        recalcular[conta] = desde;
    return true;
}

} // namespace

// Removes a movement together with every other movement of its batch on the same title, then
// rewrites the balances of the bank accounts they touched, in one transaction.
bool Cls_FinanceMoviment::Remove_Account_Moviment(const QString& sMoviment_Pkey, qint32 MovimentType)
{
    const Familia f = familia_obrigatoria(MovimentType, kOrigemRemocao);
    const QString& m = f.m;

    // One transaction for the movement and the rest of its batch on the title; the bank
    // movements' table is held first, as by every writer of bank movements.
    Nivel nivel(kOrigemRemocao);
    travar_movimentos_bancarios();
    const mod_Coletor::Recordset mov = mod_Coletor::Executar_SQL(
        u"SELECT %1_lote AS Lote, %1_%2_fkey AS Titulo FROM %3 WITH (UPDLOCK, HOLDLOCK) WHERE %1_pkey = ?"_s.arg(
            m, f.t, f.movimento),
        nullptr, mod_Coletor::adOptionUnspecified, { sMoviment_Pkey });
    // The movement is gone: false, and the level is left without commit, as the rule above says
    // for an error.
    if (!mov.is_open() || mov.eof())
        return false;
    QStringList chaves { sMoviment_Pkey };
    const qint64 lote = core::texto(mov.fields(u"Lote"_s)).toLongLong();
    // A batch number above zero brings in the title's other movements of that batch, each held
    // until the commit.
    if (lote > 0) {
        const mod_Coletor::Recordset lote_rs = mod_Coletor::Executar_SQL(
            u"SELECT %1_pkey FROM %2 WITH (UPDLOCK, HOLDLOCK) WHERE %1_%3_fkey = ? AND %1_lote = ? AND %1_pkey <> ?"_s
                .arg(m, f.movimento, f.t),
            nullptr, mod_Coletor::adOptionUnspecified, { mov.fields(u"Titulo"_s), lote, sMoviment_Pkey });
        for (const QVariantList& linha : lote_rs.rows())
            chaves << core::texto(linha[0]);
    }
    // Each account's balances are rewritten once, from the earliest day the batch touched: the
    // same rows as one rewrite per bank movement, without passing over the later ones again.
    QMap<QString, QDate> recalcular;
    // The first movement that cannot be taken stops the whole batch with false, again without
    // commit.
    for (const QString& chave : std::as_const(chaves))
        if (!remover_movimento(f, chave, recalcular))
            return false;
    // Each account is rewritten once, from its earliest day; the map visits accounts in key order.
    for (auto conta = recalcular.cbegin(); conta != recalcular.cend(); ++conta)
        if (!RecalculaSaldo(conta.key(), conta.value().toString(u"yyyy-MM-dd"_s)))
            return false;
    nivel.commit();
    return true;
}

// Deletes a title with all its movements and dependent rows, in one transaction. A title with
// neither its row nor any movement gives true at once. An error raised inside is turned into false
// with its description in sError_Msg.
bool Cls_FinanceMoviment::Delete(const QString& sTitulo_Pkey, qint32 MovimentType, QString& sError_Msg)
{
    using mod_Coletor::Executar_SQL;
    const Familia f = familia_obrigatoria(MovimentType, kOrigemExclusao);
    const QString& m = f.m;
    const QString& t = f.t;
    const QString por_titulo = m + u'_' + t + u"_fkey = ?"_s;

    const auto existe = [&](const QString& sql, const QString& chave) {
        const mod_Coletor::Recordset rs = Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, { chave });
        return rs.is_open() && !rs.eof();
    };
    // The checks run before the level, so an absent title takes no lock.
    if (!existe(u"SELECT %1_pkey FROM %2 WHERE %1_pkey = ?"_s.arg(t, f.titulo), sTitulo_Pkey)
        && !existe(u"SELECT TOP 1 %1_pkey FROM %2 WHERE %3"_s.arg(m, f.movimento, por_titulo), sTitulo_Pkey))
        return true;

    try {
        Nivel nivel(kOrigemExclusao);
        travar_movimentos_bancarios();
        // Newest first, the sequence read as a number ("1000" after "999").
        const mod_Coletor::Recordset movimentos = Executar_SQL(
            u"SELECT %1_pkey FROM %2 WITH (UPDLOCK, HOLDLOCK) WHERE %3 ORDER BY CASE WHEN LEN(%1_sequ) BETWEEN 1 AND "
            "18 AND %1_sequ NOT LIKE '%[^0-9]%' THEN CAST(%1_sequ AS BIGINT) END DESC, %1_sequ DESC"_s.arg(
                m, f.movimento, por_titulo),
            nullptr, mod_Coletor::adOptionUnspecified, { sTitulo_Pkey });
        // Movements are taken newest first. A sequence that is not 1 to 18 digits gets NULL as the
        // first sort key, and in descending order SQL Server puts those after the numeric ones,
        // ordered by their text.
        for (const QVariantList& linha : movimentos.rows()) {
            const QString chave = core::texto(linha[0]);
            // Taken already with an earlier movement of its batch.
            if (!existe(u"SELECT %1_pkey FROM %2 WHERE %1_pkey = ?"_s.arg(m, f.movimento), chave))
                continue;
            // The removal joins this level, so a failure inside it is undone together with
            // everything before it.
            if (!Remove_Account_Moviment(chave, MovimentType)) {
                sError_Msg = u"Não foi possível remover o movimento %1 do título."_s.arg(chave);
                return false;
            }
        }

        // Each list removes dependent rows before the title's own row, which comes last.
        QStringList passos;
        if (MovimentType == 1) {
            passos = {
                u"DELETE FROM Invoice_Moviment_Day WHERE invd_topa_fkey = ?"_s,
                u"DELETE FROM Report_Account_Retroative WHERE acre_topa_fkey = ?"_s,
                u"DELETE FROM Checks_Account WHERE chac_topa_fkey = ?"_s,
                u"DELETE FROM Account_ToPay_Renegotiation WHERE repa_new__topa_fkey = ? OR repa_old__topa_fkey = ?"_s,
                u"DELETE FROM Account_ToPay_Moviment WHERE pamo_topa_fkey = ?"_s,
                u"DELETE FROM Account_ToPay_Account WHERE toac_topa_fkey = ?"_s,
                u"DELETE FROM ZPH_Comissao WHERE zphc_topa_fkey = ?"_s,
                u"UPDATE Pre_Account_ToPay SET prap_topa_fkey = NULL, prap_close_date = NULL WHERE prap_topa_fkey = "
                "?"_s,
                u"DELETE FROM JNQ_Bordero_Titulos WHERE brti_topa_fkey = ?"_s,
                u"DELETE FROM Account_ToPay_Sispag WHERE topsp_topa_fkey = ?"_s,
                u"DELETE FROM CRM_follow_Up_Extensao WHERE crmxt_crmf_id IN (SELECT crmf_id FROM CRM_Follow_Up WHERE "
                "crmf_topa_fkey = ?)"_s,
                u"DELETE FROM CRM_Follow_Up WHERE crmf_topa_fkey = ?"_s,
                u"DELETE FROM Account_ToPay WHERE topa_pkey = ?"_s,
            };
        } else {
            passos = {
                u"DELETE FROM Invoice_Moviment_Day WHERE invd_tore_fkey = ?"_s,
                u"DELETE FROM CNAB_File_Tore WHERE cnft_tore_fkey = ?"_s,
                u"DELETE FROM Report_Account_Retroative WHERE acre_tore_fkey = ?"_s,
                u"DELETE FROM Checks_Account WHERE chac_tore_fkey = ?"_s,
                u"DELETE FROM Account_ToReceive_Renegotiation WHERE rere_new__tore_fkey = ? OR rere_old__tore_fkey = "
                "?"_s,
                u"DELETE FROM Account_Comission WHERE acom_tore_fkey = ?"_s,
                u"DELETE FROM Account_ToReceive_Moviment WHERE remo_tore_fkey = ?"_s,
                u"DELETE FROM CRM_follow_Up_Extensao WHERE crmxt_crmf_id IN (SELECT crmf_id FROM CRM_Follow_Up WHERE "
                "crmf_tore_fkey = ?)"_s,
                u"DELETE FROM CRM_Follow_Up WHERE crmf_tore_fkey = ?"_s,
                u"DELETE FROM Account_ToReceive WHERE tore_pkey = ?"_s,
            };
        }
        for (const QString& sql : std::as_const(passos)) {
            QVariantList valores { sTitulo_Pkey };
            // The renegotiation statements test the title as both the new and the old side, so the
            // key is bound twice.
            if (sql.count(u'?') == 2)
                valores << sTitulo_Pkey;
            Executar_SQL(sql, nullptr, mod_Coletor::adExecuteNoRecords, valores);
        }
        // Only here is the deletion committed; a false return above leaves the level without
        // commit.
        nivel.commit();
        return true;
    } catch (const platform::Error& erro) {
        // The level has rolled back the whole shared transaction on its way out.
        sError_Msg = erro.description();
        return false;
    }
}

// Whether a title may be deleted within the financial period. An unknown title gives true. An
// issue date outside the period gives false at once. Bank movements outside the period, or before
// their account's reconciliation date, each give false; when both apply, the second message
// replaces the first.
bool Cls_FinanceMoviment::Pode_Excluir(const QString& sTitulo_Pkey, qint32 MovimentType, QString& sObservacoes)
{
    using mod_Coletor::Executar_SQL;
    const Familia f = familia_obrigatoria(MovimentType, kOrigemPeriodo);
    const mod_Coletor::Recordset titulo
        = Executar_SQL(u"SELECT %1_prin_date FROM %2 WHERE %1_pkey = ?"_s.arg(f.t, f.titulo), nullptr,
                       mod_Coletor::adOptionUnspecified, { sTitulo_Pkey });
    if (!titulo.is_open() || titulo.eof())
        return true;
    Periodo_Financeiro* periodo = mod_Coletor::gobjPeriodo_Financeiro.get();
    // The period object is global and must be loaded; error 91 is raised without it.
    if (!periodo)
        throw platform::Error(91, kOrigemPeriodo, u"O período financeiro não está disponível."_s);
    QDateTime emissao = titulo.fields(0).toDateTime();
    if (!periodo->Eh_Periodo_Permitido(emissao, 0)) {
        sObservacoes = u"A data de emissão está fora do Período Financeiro Permitido."_s;
        return false;
    }

    const QString juncao
        = u"FROM %1 INNER JOIN Bank_Account_Moviment ON %2_bamo_fkey = bamo_pkey"_s.arg(f.movimento, f.m);
    const QString do_titulo = u"%1_%2_fkey = ?"_s.arg(f.m, f.t);
    bool resposta = true;
    // The period's bounds are taken as whole days, from 00:00:00 to 23:59:59.
    const QDateTime inicio(periodo->Financeiro_Periodo_Inicial(), QTime(0, 0, 0));
    const QDateTime fim(periodo->Financeiro_Periodo_Final(), QTime(23, 59, 59));
    const QVariant fora = Executar_SQL(u"SELECT COUNT(0) AS Total "_s + juncao + u" WHERE "_s + do_titulo
                                           + u" AND NOT bamo_data_refe BETWEEN ? AND ?"_s,
                                       nullptr, mod_Coletor::adOptionUnspecified, { sTitulo_Pkey, inicio, fim })
                              .fields(0);
    // The count is read through Numero_Texto_SQL; any value above zero refuses.
    if (mod_Coletor::Numero_Texto_SQL(fora, 2).toDouble() > 0) {
        sObservacoes = u"A data de um ou mais movimentos bancários do título está fora do Período Financeiro "
                       u"Permitido."_s;
        resposta = false;
    }
    const QVariant bloqueados = Executar_SQL(u"SELECT COUNT(0) AS Total "_s + juncao
                                                 + u" INNER JOIN Bank_Account ON bamo_bacc_fkey = bacc_pkey WHERE "_s
                                                 + do_titulo + u" AND bamo_data_refe < bacc_data_conciliacao"_s,
                                             nullptr, mod_Coletor::adOptionUnspecified, { sTitulo_Pkey })
                                    .fields(0);
    if (mod_Coletor::Numero_Texto_SQL(bloqueados, 2).toDouble() > 0) {
        sObservacoes = u"A data de um ou mais movimentos bancários do título está em periodo bloqueado da conta "
                       u"corrente, não sendo possível excluí-lo."_s;
        resposta = false;
    }
    return resposta;
}

namespace {

const QString kOrigemConsultas = u"Cls_FinanceMoviment"_s;

// Runs a parameterised query whose recordset is read by the helpers below.
mod_Coletor::Recordset consulta(const QString& sql, const QVariantList& valores = {})
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
}

// An invalid QVariant means no row, which callers test with isValid before reading.
QVariant primeiro(const mod_Coletor::Recordset& rs, const QString& coluna)
{
    return rs.is_open() && !rs.eof() ? rs.fields(coluna) : QVariant();
}

double numero_sql(const QVariant& valor)
{
    return mod_Coletor::Numero_Texto_SQL(valor, 2).toDouble();
}

} // namespace

// Opens, or finds, the credit bank account of a customer, or else of a distributor. Example:
// customer key AB123 gives code CL123, and the account's key is the entity and site prefixes
// followed by that code. With both keys empty it returns empty and writes nothing.
QString Cls_FinanceMoviment::Abrir_Conta_Credito(const QString& sCust_Pkey, const QString& sDist_Pkey)
{
    QString codigo;
    if (!sCust_Pkey.isEmpty())
        codigo = u"CL"_s + sCust_Pkey.mid(2);
    else if (!sDist_Pkey.isEmpty())
        codigo = u"DT"_s + sDist_Pkey.mid(2);
    else
        return {};
    const QString chave = mod_Coletor::gsEnte + mod_Coletor::gsSite + codigo;

    // Looked up under the lock hints in the level that inserts: a second terminal's first call
    // waits, then finds this one's account.
    Nivel nivel(u"Cls_FinanceMoviment.Abrir_Conta_Credito()"_s);
    if (primeiro(
            consulta(u"SELECT bacc_pkey FROM Bank_Account WITH (UPDLOCK, HOLDLOCK) WHERE bacc_pkey = ?"_s, { chave }),
            u"bacc_pkey"_s)
            .isValid()) {
        nivel.commit();
        return chave;
    }
    // A new account gets fixed values; the GETDATE() fields are written raw, so the server fills
    // in its own time.
    const QString credito = u"CRÉDITO"_s;
    Cls_Record registro;
    registro.setDatabaseType(2);
    registro.AddNew(u"Bank_Account"_s);
    registro.Fd(u"bacc_pkey"_s, chave, Fd_Text);
    registro.Fd(u"bacc_ente"_s, mod_Coletor::gsEnte, Fd_Text);
    registro.Fd(u"bacc_bank_code"_s, u"000"_s, Fd_Text);
    registro.Fd(u"bacc_code"_s, codigo, Fd_Text);
    registro.Fd(u"bacc_bank_fkey"_s, u"01000"_s, Fd_Text);
    registro.Fd(u"bacc_owne_name"_s, credito, Fd_Text);
    registro.Fd(u"bacc_site"_s, credito, Fd_Text);
    registro.Fd(u"bacc_site_alia"_s, credito, Fd_Text);
    registro.Fd(u"bacc_mana_name"_s, credito, Fd_Text);
    registro.Fd(u"bacc_mana_phon"_s, u"0"_s, Fd_Text);
    registro.Fd(u"bacc_mana_inet_mail"_s, QString(u""_s), Fd_Text);
    registro.Fd(u"bacc_mana_birt_date"_s, u"GETDATE()"_s, Fd_Raw);
    registro.Fd(u"bacc_mone_limi"_s, 0, Fd_Double);
    registro.Fd(u"bacc_base_mont_cost"_s, 0, Fd_Double);
    registro.Fd(u"bacc_type"_s, u"4"_s, Fd_Text);
    registro.Fd(u"bacc_regi_date"_s, u"GETDATE()"_s, Fd_Raw);
    registro.Fd(u"bacc_end__date"_s, u"NULL"_s, Fd_Raw);
    registro.Fd(u"bacc_memo"_s, QString(u""_s), Fd_Text);
    registro.Fd(u"bacc_jo11"_s, 0, Fd_Double);
    registro.Fd(u"bacc_jo21"_s, QString(u""_s), Fd_Text);
    registro.Fd(u"bacc_jo31"_s, QString(u""_s), Fd_Text);
    registro.Fd(u"bacc_jo41"_s, u"GETDATE()"_s, Fd_Raw);
    registro.Fd(u"bacc_type_cnab"_s, u"NULL"_s, Fd_Raw);
    registro.Fd(u"bacc_site_fkey"_s, mod_Coletor::gsEnte + mod_Coletor::gsFilial, Fd_Text);
    registro.Fd(u"bacc_apenas_cheque"_s, false, Fd_Boolean);
    registro.Fd(u"bacc_apenas_especie"_s, false, Fd_Boolean);
    // Exactly one owner is set, the customer when given; the other column is written NULL.
    if (!sCust_Pkey.isEmpty()) {
        registro.Fd(u"bacc_cust_fkey"_s, sCust_Pkey, Fd_Text);
        registro.Fd(u"bacc_dist_fkey"_s, u"NULL"_s, Fd_Raw);
    } else {
        registro.Fd(u"bacc_cust_fkey"_s, u"NULL"_s, Fd_Raw);
        registro.Fd(u"bacc_dist_fkey"_s, sDist_Pkey, Fd_Text);
    }
    registro.CreateSQL();
    mod_Coletor::Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);
    nivel.commit();
    return chave;
}

// One more than the highest batch number in either movement table. Example: payables at 7 and
// receivables at 12 give 13; both empty give 1. The hints hold the read ranges until the end of
// the caller's transaction, if there is one.
qint32 Cls_FinanceMoviment::GetNext_Lote()
{
    qint64 maior = 0;
    for (const QString& sql :
         { u"SELECT ISNULL(MAX(pamo_lote), 0) AS Lote FROM Account_ToPay_Moviment WITH (UPDLOCK, HOLDLOCK)"_s,
           u"SELECT ISNULL(MAX(remo_lote), 0) AS Lote FROM Account_ToReceive_Moviment WITH (UPDLOCK, HOLDLOCK)"_s })
        maior = std::max(maior, core::texto(primeiro(consulta(sql), u"Lote"_s)).toLongLong());
    return qint32(maior + 1);
}

// Issued and pending totals of a receivable's titles, and the date of the latest settling or
// renegotiating movement. Titles created as the new side of a renegotiation are left out of both.
// No titles leaves the totals at zero and the date at 1900-01-01.
void Cls_FinanceMoviment::Get_Account_Position(const QString& sFiou_Pkey, Currency& cReturn_Valor_Emitido,
                                               Currency& cReturn_Valor_Pendente, QDateTime& dLast_Paid_or_Reneg_Date)
{
    cReturn_Valor_Emitido = Currency();
    cReturn_Valor_Pendente = Currency();
    dLast_Paid_or_Reneg_Date = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    const QString fora_renegociacao = u"tore_pkey NOT IN (SELECT rere_new__tore_fkey FROM "
                                      "Account_ToReceive_Renegotiation WHERE NOT rere_new__tore_fkey IS NULL)"_s;
    const mod_Coletor::Recordset totais
        = consulta(u"SELECT SUM(tore_valu) AS tore_valu, SUM(tore_valu_liqu) AS tore_valu_liqu FROM "
                   "Account_ToReceive WHERE tore_fiou_fkey = ? AND "_s
                       + fora_renegociacao,
                   { sFiou_Pkey });
    const QVariant emitido = primeiro(totais, u"tore_valu"_s);
    const QVariant pendente = primeiro(totais, u"tore_valu_liqu"_s);
    // A SUM over no rows is null, so the zero set above remains.
    if (emitido.isValid() && !emitido.isNull())
        cReturn_Valor_Emitido = Currency::from_variant(emitido);
    if (pendente.isValid() && !pendente.isNull())
        cReturn_Valor_Pendente = Currency::from_variant(pendente);
    const QVariant data = primeiro(
        consulta(u"SELECT MAX(remo_movi_date) AS Max_Date FROM Account_ToReceive INNER JOIN Account_ToReceive_Moviment "
                 "ON remo_tore_fkey = tore_pkey INNER JOIN Moviment_Finance_Type ON remo_mofi_fkey = mofi_pkey WHERE "
                 "tore_fiou_fkey = ? AND (mofi_quit = 1 OR mofi_renegociacao = 1) AND "_s
                     + fora_renegociacao,
                 { sFiou_Pkey }),
        u"Max_Date"_s);
    if (data.isValid() && !data.isNull())
        dLast_Paid_or_Reneg_Date = data.toDateTime();
}

double Cls_FinanceMoviment::Get_Saldo_Pendente_Acerto(const QString& sAcer_Fkey)
{
    const Currency recebido = valor_lido(primeiro(
        consulta(u"SELECT ISNULL(SUM(afpg_valor), 0) AS Total_Recebido FROM Acerto_Financeiro_Pagamento INNER JOIN "
                 "Account_Payment_Type ON afpg_acpa_fkey = acpa_pkey WHERE afpg_acer_fkey = ? AND "
                 "acpa_acerto_digitado = 1"_s,
                 { sAcer_Fkey }),
        u"Total_Recebido"_s));
    if (recebido <= Currency())
        return 0;
    const Currency baixado = valor_lido(
        primeiro(consulta(u"SELECT ISNULL(SUM(remo_valu), 0) AS Total_Baixado FROM Account_ToReceive_Moviment WHERE "
                          "remo_acer_fkey = ?"_s,
                          { sAcer_Fkey }),
                 u"Total_Baixado"_s));
    // The difference is rounded to two decimals as text before it becomes a double.
    return (recebido - baixado).to_text(2).toDouble();
}

// The reconciled balance of the customer's credit account, or else the distributor's, with its key
// in sRET_Bacc_Credito. No account clears the key and gives 0.
double Cls_FinanceMoviment::GetSaldo_Credito(const QString& sCust_Pkey, const QString& sDist_Pkey,
                                             QString& sRET_Bacc_Credito)
{
    QString conta;
    if (!sCust_Pkey.isEmpty())
        conta = core::texto(
            primeiro(consulta(u"SELECT TOP 1 bacc_pkey FROM Bank_Account WHERE bacc_cust_fkey = ?"_s, { sCust_Pkey }),
                     u"bacc_pkey"_s));
    else if (!sDist_Pkey.isEmpty())
        conta = core::texto(
            primeiro(consulta(u"SELECT TOP 1 bacc_pkey FROM Bank_Account WHERE bacc_dist_fkey = ?"_s, { sDist_Pkey }),
                     u"bacc_pkey"_s));
    if (conta.isEmpty()) {
        sRET_Bacc_Credito.clear();
        return 0;
    }
    sRET_Bacc_Credito = conta;
    return GetSaldo(conta, 1, QString()).to_text().toDouble();
}

// Total and count of the customer's cheques that are credited after today. DISTINCT makes a cheque
// linked to several titles count once. With none, both outputs are zero and the result is false.
bool Cls_FinanceMoviment::Get_Cheque_Predatado(const QString& sCust_Pkey, double& dRET_Total, qint16& iRET_Qtde_Cheques)
{
    QDate hoje;
    mod_Coletor::Data_Hora_Servidor(&hoje);
    // The limit is the end of today on the server's date, so a cheque credited later today does
    // not count.
    const mod_Coletor::Recordset rs
        = consulta(u"SELECT SUM(X.chec_valo) AS Total, COUNT(X.chec_pkey) AS Qtde FROM (SELECT DISTINCT chec_pkey, "
                   "chec_valo FROM Checks INNER JOIN Checks_Account ON chac_chec_fkey = chec_pkey INNER JOIN "
                   "Account_ToReceive ON chac_tore_fkey = tore_pkey WHERE tore_cust_fkey = ? AND chec_cred_date > "
                   "?) X"_s,
                   { sCust_Pkey, QDateTime(hoje, QTime(23, 59, 59)) });
    const qint64 quantos = core::texto(primeiro(rs, u"Qtde"_s)).toLongLong();
    if (quantos > 0) {
        dRET_Total = numero_sql(primeiro(rs, u"Total"_s));
        iRET_Qtde_Cheques = qint16(quantos);
        return true;
    }
    dRET_Total = 0;
    iRET_Qtde_Cheques = 0;
    return false;
}

// Whether the supplier (nature 1) or customer (nature 2) has titles still open. bOver_Due is set
// whenever the earliest due date has passed. An overdue result still reports false when it is
// fewer than iDias_Atraso days late. Example: due 3 days ago with iDias_Atraso 5 gives false; due
// 6 days ago gives true.
bool Cls_FinanceMoviment::HasAccount_Pendent(qint32 eNatureza, const QString& sSacado_Cedente, bool& bOver_Due,
                                             qint16 iDias_Atraso)
{
    // The server's time, not the workstation's, decides what is overdue.
    const QDateTime agora = primeiro(consulta(u"SELECT GetDate() AS Data"_s), u"Data"_s).toDateTime();
    QString sql;
    if (eNatureza == 1)
        sql = u"SELECT SUM(topa_valu) AS Total, MIN(topa_due__date) AS Menor_Vencimento FROM Account_ToPay WHERE "
              "topa_dist_fkey = ? AND topa_valu_liqu > 0"_s;
    else if (eNatureza == 2)
        sql = u"SELECT SUM(tore_valu) AS Total, MIN(tore_due__date) AS Menor_Vencimento FROM Account_ToReceive WHERE "
              "tore_cust_fkey = ? AND tore_valu_liqu > 0"_s;
    else
        throw platform::Error(-1, u"Cls_FinanceMoviment.HasAccount_Pendent()"_s,
                              u"Natureza do título inválida. Aceito somente \"A Pagar\" ou \"A Receber\""_s);
    const mod_Coletor::Recordset rs = consulta(sql, { sSacado_Cedente });
    bool resposta = numero_sql(primeiro(rs, u"Total"_s)) > 0;
    const QVariant vencimento = primeiro(rs, u"Menor_Vencimento"_s);
    bOver_Due = vencimento.isValid() && !vencimento.isNull() && agora.date() > vencimento.toDateTime().date();
    // Days are counted between dates only; the time of day plays no part.
    if (bOver_Due && vencimento.toDateTime().date().daysTo(agora.date()) < iDias_Atraso)
        resposta = false;
    return resposta;
}

// The branch's default cost account, or else the first account marked default by key, as a combo
// line; its key also goes to sRET_Acco_Pkey. No account gives an empty text and an empty key.
QString Cls_FinanceMoviment::Pegar_Centro_Custo_Padrao_Combo(const QString& sFilial, QString& sRET_Acco_Pkey)
{
    sRET_Acco_Pkey.clear();
    const QString padrao
        = core::texto(mod_Coletor::Buscar_Campo(u"site_default_acco_fkey"_s, u"site"_s, u"site_code"_s, sFilial));
    const mod_Coletor::Recordset rs = core::aparar(padrao).isEmpty()
        ? consulta(u"SELECT acco_pkey, acco_desc FROM Account WHERE acco_default = 1 ORDER BY acco_pkey"_s)
        : consulta(u"SELECT acco_pkey, acco_desc FROM Account WHERE acco_pkey = ?"_s, { padrao });
    if (!rs.is_open() || rs.eof())
        return {};
    // 100 in the workstation's locale with two decimals, shown in the line and repeated after it.
    const QString percentual = QLocale().toString(100.0, 'f', 2);
    const QString chave = core::texto(rs.fields(u"acco_pkey"_s));
    sRET_Acco_Pkey = chave;
    // The description padded to 35 and the percentage to 10, then the percentage again and the
    // key, each after 200 spaces.
    return mod_Coletor::Ajustar_Tamanho(core::aparar(core::texto(rs.fields(u"acco_desc"_s))), 35, 1).toString()
        + u" | "_s + mod_Coletor::Ajustar_Tamanho(percentual, 10, 2).toString() + u'%' + QString(200, u' ') + percentual
        + QString(200, u' ') + chave;
}
