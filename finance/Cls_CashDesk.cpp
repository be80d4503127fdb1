#include "finance/Cls_CashDesk.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Cls_FinanceMoviment.h"
#include "finance/Cls_Payment.h"
#include "finance/Formularios_Caixa.h"
#include "finance/financeiro_comum.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"

#include <QLocale>
#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcCaixa, "coletor.caixa")

const QString kOrigemAbertura = u"Cls_CashDesk.OpenCash()"_s;
const QString kOrigemFechamento = u"Cls_CashDesk.Close_Cash()"_s;
const QString kOrigemResumo = u"Cls_CashDesk.Gerar_Resumo()"_s;

void avisar(const QString& mensagem)
{
    if (const auto& aviso = finance::formularios_caixa().avisar)
        aviso(mensagem);
    else
        qCWarning(lcCaixa).noquote() << mensagem;
}

QString primeiro_texto(const mod_Coletor::Recordset& rs)
{
    return rs.is_open() && !rs.eof() ? core::aparar(core::texto(rs.fields(0))) : QString();
}

// Whether the desk a payment is captured for is still open; warns when it is not. A blank key
// passes: the capture itself refuses it with its own error.
bool caixa_aberto(const QString& chave)
{
    if (core::aparar(chave).isEmpty())
        return true;
    const mod_Coletor::Recordset caixa
        = mod_Coletor::Executar_SQL(u"SELECT cade_end__time FROM Cash_Desk WHERE cade_pkey = ?"_s, nullptr,
                                    mod_Coletor::adOptionUnspecified, { chave });
    if (caixa.is_open() && !caixa.eof() && caixa.fields(0).isNull())
        return true;
    avisar(u"O caixa desta estação foi fechado. Abra o caixa novamente."_s);
    return false;
}

QVariant texto_ou_nulo_aparado(const QVariant& valor)
{
    const QString texto = core::aparar(core::texto(valor));
    return texto.isEmpty() ? finance::nulo_texto() : QVariant(texto);
}

} // namespace

QString Cls_CashDesk::GetCash_Bank_Account_Pkey(const QString& sComp_Name)
{
    const QString nome = core::aparar(sComp_Name);
    if (!nome.isEmpty()) {
        const QString propria = primeiro_texto(mod_Coletor::Executar_SQL(
            u"SELECT TOP 1 csac_bacc_fkey FROM Cashdesk_Account_Specific WHERE csac_comp_name = ?"_s, nullptr,
            mod_Coletor::adOptionUnspecified, { nome }));
        if (!propria.isEmpty())
            return propria;
    }
    return primeiro_texto(mod_Coletor::Executar_SQL(
        u"SELECT TOP 1 csac_bacc_fkey FROM Cashdesk_Account_Specific WHERE csac_comp_name IS NULL"_s));
}

bool Cls_CashDesk::IsOpen_Cash(QString& sRET_CashDesk)
{
    const QString estacao = core::aparar(mod_Coletor::gsComp_Name);
    sRET_CashDesk = estacao.isEmpty()
        ? QString()
        : primeiro_texto(mod_Coletor::Executar_SQL(
            u"SELECT TOP 1 cade_pkey FROM Cash_Desk WHERE cade_comp_name = ? AND cade_end__time IS NULL"_s, nullptr,
            mod_Coletor::adOptionUnspecified, { estacao }));
    return !sRET_CashDesk.isEmpty();
}

bool Cls_CashDesk::Has_Cashdesk_Control()
{
    return mod_Coletor::Executar_SQL(u"SELECT COUNT(*) FROM Cashdesk_Account_Specific"_s).fields(0).toLongLong() > 0;
}

bool Cls_CashDesk::OpenCash()
{
    const QString empregado = core::aparar(core::texto(
        mod_Coletor::Buscar_Campo(u"cuse_empl_fkey"_s, u"KYX_User"_s, u"cuse_pkey"_s, mod_Coletor::USUARIO_PADRAO)));
    const bool caixa = !empregado.isEmpty()
        && !core::aparar(
                core::texto(mod_Coletor::Buscar_Campo(u"cash_pkey"_s, u"Cashier"_s, u"cash_pkey"_s, empregado)))
                .isEmpty();
    if (!caixa) {
        avisar(u"O usuário logado não está habilitado como um operador de caixa. Não será possível prosseguir com "
               "abertura."_s);
        m_cashier_pkey.clear();
        return false;
    }
    m_cashier_pkey = empregado;

    const QString estacao = core::aparar(mod_Coletor::gsComp_Name);
    const bool permitida = !estacao.isEmpty()
        && !core::aparar(core::texto(mod_Coletor::Buscar_Campo(u"csac_pkey"_s, u"Cashdesk_Account_Specific"_s,
                                                               u"csac_comp_name"_s, estacao)))
                .isEmpty();
    if (!permitida) {
        avisar(u"Esta estação de trabalho não possui permissão para operar como Caixa."_s);
        m_cashier_pkey.clear();
        return false;
    }

    if (IsOpen_Cash(m_cashdesk_pkey))
        return true;

    const auto& carregar = finance::formularios_caixa().gfrmAbertura_Caixa;
    if (!carregar)
        throw platform::Error(-1, kOrigemAbertura,
                              u"O formulário de abertura de caixa não está disponível nesta plataforma."_s);
    std::unique_ptr<Formulario_Abertura_Caixa> form = carregar();
    form->setCashier_Pkey(m_cashier_pkey);
    form->Show();
    if (!form->Sucess()) {
        avisar(u"Não foi possível realizar a abertura de caixa.\n\n"_s + form->Error());
        return false;
    }
    m_cashdesk_pkey = form->Cash_Desk();
    return true;
}

bool Cls_CashDesk::Close_Cash(bool bZerarCaixa)
{
    using mod_Coletor::Executar_SQL;

    // A workstation without a name has no desk of its own: nothing is read as every desk.
    const QString estacao = core::aparar(mod_Coletor::gsComp_Name);
    if (estacao.isEmpty())
        return false;
    const QString conta = GetCash_Bank_Account_Pkey(estacao);

    // With the zeroing, the bank movements' table is held first, as by every transaction that
    // writes them, then the desk rows: two workstations never wait for each other crosswise.
    mod_Coletor::NivelTransacao nivel(kOrigemFechamento);
    if (bZerarCaixa)
        finance::travar_movimentos_bancarios();
    // The clock is read only once the locks are held: a receipt committed while this closing
    // waited is then dated before the end time and the zeroing that takes it into the balance.
    // To the second, as the column keeps it: the end time and the movement's history agree.
    QDateTime agora = platform::db::WorkstationClock::now();
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    qint64 fechados = 0;
    Executar_SQL(u"UPDATE Cash_Desk SET cade_end__time = ? WHERE cade_end__time IS NULL AND cade_comp_name = ?"_s,
                 &fechados, mod_Coletor::adExecuteNoRecords, { agora, estacao });
    if (fechados <= 0)
        return false;

    if (bZerarCaixa) {
        // A workstation without an account has nothing to bring to zero under its name: the
        // desk stays open rather than a movement be written for no account.
        if (conta.isEmpty())
            return false;
        Cls_FinanceMoviment financeiro;
        const Currency saldo = financeiro.GetSaldo(conta, 1, QString());
        const Currency valor = saldo < Currency() ? -saldo : saldo;
        const qint32 natureza = saldo > Currency() ? 2 : 1;
        const QString historico = u"FECHAMENTO DE CAIXA - "_s + QLocale().toString(agora.date(), QLocale::ShortFormat)
            + u' ' + agora.time().toString(u"HH:mm:ss"_s);
        QString chave;
        if (!financeiro.Add_Bank_Moviment(true, agora.toString(u"yyyy-MM-dd HH:mm:ss"_s), conta, QString(), valor,
                                          natureza, historico, false, nullptr, chave, QString(), QString(), QString(),
                                          QString(), true))
            return false;
    }
    nivel.commit();
    return true;
}

void Cls_CashDesk::Gerar_Resumo(const QString& sCade_Pkey)
{
    using mod_Coletor::Executar_SQL;

    // The desk's row is held before its summary is replaced: a closing that another terminal
    // commits meanwhile either comes before this read, its end time summarised, or waits for
    // this level's end; two summaries of one desk never interleave their rows.
    mod_Coletor::NivelTransacao nivel(kOrigemResumo);
    const mod_Coletor::Recordset caixa
        = Executar_SQL(u"SELECT cade_star_time, cade_end__time, cade_bacc_fkey FROM Cash_Desk WITH (UPDLOCK, "
                       "HOLDLOCK) WHERE cade_pkey = ?"_s,
                       nullptr, mod_Coletor::adOptionUnspecified, { sCade_Pkey });
    Executar_SQL(u"DELETE FROM Cashdesk_Resume WHERE csdrs_cade_fkey = ?"_s, nullptr, mod_Coletor::adExecuteNoRecords,
                 { sCade_Pkey });
    if (!caixa.is_open() || caixa.eof()) {
        nivel.commit();
        return;
    }

    // The period: the desk's own times, or with the fiscal day tied to the desk whole days; a
    // desk still open ends with the day it was opened.
    const bool dias_inteiros = mod_Coletor::Ler_Setting(u"ECF_REDUZAO_Z_VINCULADA"_s) == u"1"_s;
    const QDateTime abertura = caixa.fields(0).toDateTime();
    const QVariant fim_gravado = caixa.fields(1);
    const QString conta = core::texto(caixa.fields(2));
    const QTime fim_do_dia(23, 59, 59);
    const QDateTime inicio = dias_inteiros ? QDateTime(abertura.date(), QTime(0, 0)) : abertura;
    QDateTime fim;
    if (fim_gravado.isNull() || !fim_gravado.isValid())
        fim = QDateTime(abertura.date(), fim_do_dia);
    else
        fim = dias_inteiros ? QDateTime(fim_gravado.toDateTime().date(), fim_do_dia) : fim_gravado.toDateTime();

    // One row per bank movement: a movement that carried several receipts takes the payment
    // type and card operator of its first receivable movement (the smallest key).
    const mod_Coletor::Recordset movimentos = Executar_SQL(
        u"SELECT bamo_data_refe, bamo_acpa_fkey, bamo_valu, remo_bamo_fkey, tore_acpa_fkey, tore_crca_fkey FROM "
        "Bank_Account_Moviment LEFT JOIN Account_ToReceive_Moviment ON remo_pkey = (SELECT MIN(primeiro.remo_pkey) "
        "FROM Account_ToReceive_Moviment primeiro WHERE primeiro.remo_bamo_fkey = bamo_pkey) LEFT JOIN "
        "Account_ToReceive ON remo_tore_fkey = tore_pkey WHERE bamo_bacc_fkey = ? AND bamo_data_refe BETWEEN ? AND "
        "?"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { conta, inicio, fim });

    // One statement for every row, its values bound: the text is translated and prepared once.
    const QString inserir = u"INSERT INTO Cashdesk_Resume (csdrs_cade_fkey, csdrs_data, csdrs_site, csdrs_suprimento, "
                            "csdrs_sangria, csdrs_acpa_fkey, csdrs_crca_fkey, csdrs_valor) VALUES (?, ?, ?, ?, ?, ?, "
                            "?, ?)"_s;
    const QVariant nulo = finance::nulo_texto();
    for (const QVariantList& linha : movimentos.rows()) {
        const bool do_caixa = core::aparar(core::texto(linha[3])).isEmpty();
        const Currency valor = Currency::from_variant(linha[2]);
        // Put in above zero; taken out at zero or below, to the cent. A receipt is neither.
        const bool suprimento = do_caixa && valor.cut(2) > Currency();
        const bool sangria = do_caixa && !suprimento;
        Executar_SQL(inserir, nullptr, mod_Coletor::adExecuteNoRecords,
                     { sCade_Pkey, linha[0], mod_Coletor::gsFilial, suprimento ? 1 : 0, sangria ? 1 : 0,
                       texto_ou_nulo_aparado(do_caixa ? linha[1] : linha[4]),
                       do_caixa ? nulo : texto_ou_nulo_aparado(linha[5]), finance::dinheiro(valor, 3) });
    }
    nivel.commit();
}

bool Cls_CashDesk::Payment_SellOrder(Currency cValue, bool bCloseFast, Colecao_Pagamentos& objPaymentTypes)
{
    if (!caixa_aberto(m_cashdesk_pkey))
        return false;
    Cls_Payment pagamento;
    pagamento.setCashDesk_Pkey(m_cashdesk_pkey);
    return bCloseFast ? pagamento.SetPayment_Money(cValue, objPaymentTypes)
                      : pagamento.ShowPayment_SellOrder(cValue, objPaymentTypes);
}

bool Cls_CashDesk::OLD__Payment_ClosedCard(Currency cValue, bool bCloseFast, Colecao_Pagamentos& objPaymentTypes,
                                           const QString& sClto_Pkey)
{
    if (!caixa_aberto(m_cashdesk_pkey))
        return false;
    Cls_Payment pagamento;
    pagamento.setCashDesk_Pkey(m_cashdesk_pkey);
    return bCloseFast ? pagamento.SetPayment_Money(cValue, objPaymentTypes)
                      : pagamento.ShowPayment_ClosedCard(cValue, objPaymentTypes, sClto_Pkey);
}
