/*
 * Manages receivable titles in Account_ToReceive: creating, loading and updating them, totalling
 * fines and interest, summing pending balances, and setting rebate percentages. A rebate
 * percentage comes from Account_Payment_Type_Restr, matched by payment type, card operator and
 * final instalment count. While that table has no rows, every rebate method returns early or
 * yields 0. Calcular_Rebate_Nota first rewrites tore_sequ_final from per-payment-type counts and
 * only then recomputes each rebate, because the lookup reads that count back from the title. Each
 * Calcular_ method and Update runs inside its own transaction level, committed only at its end.
 */
#include "finance/Cls_FinanceMoviment_TORE.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/financeiro_comum.h"
#include "platform/Error.h"

using namespace Qt::Literals::StringLiterals;
using namespace finance;

namespace {

const QString kOrigemAdd = u"Cls_FinanceMoviment_TORE.Add()"_s;
const QString kOrigemUpdate = u"Cls_FinanceMoviment_TORE.Update()"_s;
const QString kOrigemRebate = u"Cls_FinanceMoviment_TORE.Calcular_Rebate()"_s;

// Built once at static initialisation, and requires familia_de(2) to yield a family.
const Familia kReceber = *familia_de(2);

// Renegotiated titles, old or new side, take no part in a document's instalment count.
const QString kForaDeRenegociacao
    = u"tore_pkey NOT IN (SELECT rere_new__tore_fkey FROM Account_ToReceive_Renegotiation WHERE rere_new__tore_fkey "
      "IS NOT NULL) AND tore_pkey NOT IN (SELECT rere_old__tore_fkey FROM Account_ToReceive_Renegotiation WHERE "
      "rere_old__tore_fkey IS NOT NULL)"_s;

QString lido(const mod_Coletor::Recordset& rs, const QString& coluna)
{
    return core::texto(rs.fields(coluna));
}

double numero_lido(const QVariant& valor)
{
    // Every number read this way first passes through Numero_Texto_SQL with 2 as its second
    // argument.
    return mod_Coletor::Numero_Texto_SQL(valor, 2).toDouble();
}

bool ha_restricoes()
{
    // A single row anywhere in the table is enough to switch rebate processing on.
    return mod_Coletor::Executar_SQL(u"SELECT COUNT(*) FROM Account_Payment_Type_Restr"_s).fields(0).toLongLong() > 0;
}

// The percentage of the restriction row for the payment type, card operator (none when empty)
// and number of instalments; 100 without one.
double percentual_restricao(const QString& acpa, const QString& crca, qint64 parcelas)
{
    QString sql = u"SELECT TOP 1 acptr_percentual_rebate FROM Account_Payment_Type_Restr WHERE acptr_acpa_fkey = ? "
                  "AND "_s;
    QVariantList valores { acpa };
    // An empty card operator matches only rows whose operator is NULL, not rows for any operator.
    if (crca.isEmpty()) {
        sql += u"acptr_crca_pkey IS NULL"_s;
    } else {
        sql += u"acptr_crca_pkey = ?"_s;
        valores << crca;
    }
    sql += u" AND acptr_restricao_qtde = ?"_s;
    valores << parcelas;
    const mod_Coletor::Recordset rs
        = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    if (!rs.is_open() || rs.eof())
        return 100;
    return numero_lido(rs.fields(0));
}

void gravar_coluna(const QString& chave, const QString& coluna, const QVariant& valor, int tipo)
{
    // Only the named column is set on the title row.
    atualizar_titulo(kReceber, chave, [&](Cls_Record& registro) { registro.Fd(coluna, valor, tipo); });
}

QStringList chaves(const QString& sql, const QVariantList& valores)
{
    // Collects the first column of each row as text.
    QStringList lista;
    const mod_Coletor::Recordset rs
        = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    for (const QVariantList& linha : rs.rows())
        lista << core::texto(linha[0]);
    return lista;
}

} // namespace

void Cls_FinanceMoviment_TORE::Get_Valor_Juros_Multa(const QString& sTore_Pkey, double& dRET_Total_Multa,
                                                     double& dRET_Total_Juros)
{
    const QMap<QString, double> somas = somas_por_marca(2, sTore_Pkey, { u"mofi_juros"_s, u"mofi_multa"_s });
    dRET_Total_Multa = somas.value(u"mofi_multa"_s);
    dRET_Total_Juros = somas.value(u"mofi_juros"_s);
}

double Cls_FinanceMoviment_TORE::Pegar_Percentual_Rebate_2(const QString& sAcpa_Pkey, const QString& sCrca_Pkey,
                                                           qint16 iQtde_Parcelas)
{
    // A title with no payment type gets 100 without running a query.
    if (sAcpa_Pkey.isEmpty())
        return 100;
    return percentual_restricao(sAcpa_Pkey, sCrca_Pkey, iQtde_Parcelas);
}

double Cls_FinanceMoviment_TORE::Pegar_Percentual_Rebate_1(const QString& sTore_Pkey, const QString& sSeto_Pkey)
{
    // An empty restriction table gives 0 here, whereas a missing match further down gives 100.
    if (!ha_restricoes())
        return 0;
    mod_Coletor::Recordset rs;
    // The title key wins over the order key, and with neither key the result is 0.
    if (!sTore_Pkey.isEmpty())
        rs = mod_Coletor::Executar_SQL(
            u"SELECT tore_acpa_fkey AS P, tore_crca_fkey AS C, tore_sequ_final AS N FROM Account_ToReceive WHERE "
            "tore_pkey = ?"_s,
            nullptr, mod_Coletor::adOptionUnspecified, { sTore_Pkey });
    else if (!sSeto_Pkey.isEmpty())
        rs = mod_Coletor::Executar_SQL(
            u"SELECT seto_acpa_fkey AS P, seto_crca_fkey AS C, seto_sequ_final AS N FROM Sell_Order_ToReceive WHERE "
            "seto_pkey = ?"_s,
            nullptr, mod_Coletor::adOptionUnspecified, { sSeto_Pkey });
    else
        return 0;
    if (!rs.is_open() || rs.eof())
        return 100;
    // Payment type and operator are trimmed before matching. The instalment count is truncated to
    // an integer, so 3.0 becomes 3.
    return percentual_restricao(core::aparar(lido(rs, u"P"_s)), core::aparar(lido(rs, u"C"_s)),
                                qint64(numero_lido(rs.fields(u"N"_s))));
}

void Cls_FinanceMoviment_TORE::Calcular_Rebate_Titulo(const QString& sTore_Pkey)
{
    if (!ha_restricoes())
        return;
    mod_Coletor::NivelTransacao nivel(kOrigemRebate);
    // The update locks hold the selected rows until the level ends. Each title's rebate is
    // recomputed from its own stored columns.
    for (const QString& chave : chaves(
             u"SELECT tore_pkey FROM Account_ToReceive WITH (UPDLOCK, HOLDLOCK) WHERE tore_pkey = ?"_s, { sTore_Pkey }))
        gravar_coluna(chave, u"tore_rebate_percentual"_s, Pegar_Percentual_Rebate_1(chave, QString()), Fd_Double);
    nivel.commit();
}

void Cls_FinanceMoviment_TORE::Calcular_Rebate_Pedido(const QString& sSelo_PKey)
{
    if (!ha_restricoes())
        return;
    mod_Coletor::NivelTransacao nivel(kOrigemRebate);
    // The same recomputation as above, applied to every title of the sales order.
    for (const QString& chave :
         chaves(u"SELECT tore_pkey FROM Account_ToReceive WITH (UPDLOCK, HOLDLOCK) WHERE tore_selo_fkey = ?"_s,
                { sSelo_PKey }))
        gravar_coluna(chave, u"tore_rebate_percentual"_s, Pegar_Percentual_Rebate_1(chave, QString()), Fd_Double);
    nivel.commit();
}

void Cls_FinanceMoviment_TORE::Calcular_Rebate_Nota(QString& sFiou_Pkey)
{
    if (!ha_restricoes())
        return;
    // A document that belongs to a group is processed under the group's key. Because sFiou_Pkey is
    // an out parameter, the caller also receives that key.
    const QString grupo = core::aparar(core::texto(mod_Coletor::Buscar_Campo(
        u"fiex_grupo_fiou_fkey"_s, u"Fiscal_Document_Out_Ex"_s, u"fiex_fiou_fkey"_s, sFiou_Pkey)));
    if (!grupo.isEmpty())
        sFiou_Pkey = grupo;

    mod_Coletor::NivelTransacao nivel(kOrigemRebate);
    // Counts the titles per payment type, skipping titles without a type and those in
    // renegotiations. With three titles on type A and two on type B, A's titles get a final count
    // of 3 and B's get 2.
    const mod_Coletor::Recordset contagem = mod_Coletor::Executar_SQL(
        u"SELECT tore_acpa_fkey, COUNT(*) AS Total FROM Account_ToReceive WITH (UPDLOCK, HOLDLOCK) WHERE "
        "tore_fiou_fkey = ? AND NOT tore_acpa_fkey IS NULL AND "_s
            + kForaDeRenegociacao + u" GROUP BY tore_acpa_fkey"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sFiou_Pkey });
    for (const QVariantList& linha : contagem.rows()) {
        const qint64 total = linha[1].toLongLong();
        // The join leaves out titles whose payment type has no Account_Payment_Type row, and those
        // keep their previous final count.
        for (const QString& chave : chaves(u"SELECT tore_pkey FROM Account_ToReceive INNER JOIN Account_Payment_Type "
                                           "ON tore_acpa_fkey = acpa_pkey WHERE tore_fiou_fkey = ? AND "
                                           "tore_acpa_fkey = ? AND "_s
                                               + kForaDeRenegociacao,
                                           { sFiou_Pkey, linha[0] }))
            gravar_coluna(chave, u"tore_sequ_final"_s, total, Fd_Long);
    }
    // This runs after the count loop so each lookup sees the new tore_sequ_final. It covers every
    // title of the document, including those skipped by the count.
    for (const QString& chave :
         chaves(u"SELECT tore_pkey FROM Account_ToReceive WHERE tore_fiou_fkey = ?"_s, { sFiou_Pkey }))
        gravar_coluna(chave, u"tore_rebate_percentual"_s, Pegar_Percentual_Rebate_1(chave, QString()), Fd_Double);
    nivel.commit();
}

void Cls_FinanceMoviment_TORE::Show_Ticket(Currency, const QString&, const QDate&, const QString&, const QString&)
{
    recibo_indisponivel(u"Cls_FinanceMoviment_TORE.Show_Ticket()"_s);
}

QString Cls_FinanceMoviment_TORE::GetNewCode()
{
    return proximo_codigo_titulo(kReceber, ano_da_estacao());
}

bool Cls_FinanceMoviment_TORE::Add(bool bUseTransaction, QString& sRET_TorePkey)
{
    if (m_Filial.isEmpty())
        m_Filial = mod_Coletor::gsFilial;
    NovoTitulo titulo;
    titulo.natureza = 2;
    titulo.mofi = Mofi_Fkey;
    titulo.valor = ValorEmissao;
    titulo.emissao = DataEmissao;
    titulo.vencimento = DataVencimento;
    // All six amounts start at 0. Unlike payables, no depois callback is set, because receivables
    // carry no shares here.
    titulo.colunas = [this](Cls_Record& registro, const QString& empregado) {
        for (const QString& montante : { u"tore_valu"_s, u"tore_valu_liqu"_s, u"tore_othe_tax__valu"_s,
                                         u"tore_disc_valu"_s, u"tore_dela_tax__valu"_s, u"tore_paid_valu"_s })
            registro.Fd(montante, 0, Fd_Double);
        Preencher_Campos(registro, empregado);
    };
    return adicionar_titulo(titulo, bUseTransaction, sRET_TorePkey, kOrigemAdd);
}

Currency Cls_FinanceMoviment_TORE::GetPendent_New(const QString& sCust_Pkey, double& cRET_Pendente_Desconto_Titulo)
{
    // A blank customer drops the filter, so both sums cover every receivable title.
    const bool do_cliente = !core::aparar(sCust_Pkey).isEmpty();
    const QVariantList valores = do_cliente ? QVariantList { sCust_Pkey } : QVariantList {};
    const QVariant total = mod_Coletor::Executar_SQL(u"SELECT SUM(tore_valu_liqu) FROM Account_ToReceive"_s
                                                         + (do_cliente ? u" WHERE tore_cust_fkey = ?"_s : QString()),
                                                     nullptr, mod_Coletor::adOptionUnspecified, valores)
                               .fields(0);
    // The customer's discounted titles all together, not one of them.
    const QVariant descontado
        = mod_Coletor::Executar_SQL(u"SELECT SUM(remo_valu) AS Descontado FROM Account_ToReceive_Moviment INNER JOIN "
                                    "Account_ToReceive ON remo_tore_fkey = tore_pkey INNER JOIN Moviment_Finance_Type "
                                    "ON remo_mofi_fkey = mofi_pkey INNER JOIN Account_Position ON tore_acpo_fkey = "
                                    "acpo_pkey WHERE tore_valu_liqu = 0 AND mofi_quit = 1 AND "
                                    "acpo_desconto_titulo = 1"_s
                                        + (do_cliente ? u" AND tore_cust_fkey = ?"_s : QString()),
                                    nullptr, mod_Coletor::adOptionUnspecified, valores)
              .fields(0);
    // The discount sum counts only movements of quitting types, on titles whose net value is 0 and
    // whose position is flagged as a title discount.
    cRET_Pendente_Desconto_Titulo = numero_lido(descontado);
    // The total is converted through the same Numero_Texto_SQL text and read as Currency.
    return Currency::from_text(mod_Coletor::Numero_Texto_SQL(total, 2));
}

bool Cls_FinanceMoviment_TORE::Update(const QString& sTore_Pkey)
{
    const QString empregado = empregado_padrao(kOrigemUpdate);
    mod_Coletor::NivelTransacao nivel(kOrigemUpdate);
    // Unlike payables, no shares are touched, so the level wraps only the row update.
    if (!atualizar_titulo(kReceber, sTore_Pkey, [&](Cls_Record& registro) { Preencher_Campos(registro, empregado); }))
        return false;
    nivel.commit();
    return true;
}

bool Cls_FinanceMoviment_TORE::Load(const QString& sAccount_Pkey)
{
    const mod_Coletor::Recordset rs
        = mod_Coletor::Executar_SQL(u"SELECT * FROM Account_ToReceive WHERE tore_pkey = ?"_s, nullptr,
                                    mod_Coletor::adOptionUnspecified, { sAccount_Pkey });
    // An unknown key returns false before any field changes.
    if (!rs.is_open() || rs.eof())
        return false;
    // The columns the suite reads directly raise when NULL, before any field changes.
    for (const QString& coluna :
         { u"tore_mofi_fkey"_s, u"tore_cafl_fkey"_s, u"tore_docu_numb"_s, u"tore_desc"_s, u"tore_cust_fkey"_s,
           u"tore_prin_date"_s, u"tore_regi_date"_s, u"tore_orig_due__date"_s, u"tore_due__date"_s, u"tore_valu"_s,
           u"tore_valu_liqu"_s, u"tore_stat"_s, u"tore_sequ"_s })
        if (rs.fields(coluna).isNull())
            throw platform::Error(94, u"Cls_FinanceMoviment_TORE.Load()"_s,
                                  u"Uso inválido de Null: %1 do título %2."_s.arg(coluna, sAccount_Pkey));
    m_Pkey = lido(rs, u"tore_pkey"_s);
    m_ValorLiquido = Currency::from_variant(rs.fields(u"tore_valu_liqu"_s));
    ValorEmissao = Currency::from_variant(rs.fields(u"tore_valu"_s));
    Documento = core::aparar(lido(rs, u"tore_docu_numb"_s));
    Descricao = core::aparar(lido(rs, u"tore_desc"_s));
    Mofi_Fkey = lido(rs, u"tore_mofi_fkey"_s);
    Cash_Flow_Fkey = lido(rs, u"tore_cafl_fkey"_s);
    Cust_Fkey = lido(rs, u"tore_cust_fkey"_s);
    DataImpressao = data_em_texto(rs.fields(u"tore_prin_date"_s));
    DataVencimento = data_em_texto(rs.fields(u"tore_due__date"_s));
    DataEmissao = data_em_texto(rs.fields(u"tore_regi_date"_s));
    Tyde_Fkey = lido(rs, u"tore_type"_s);
    Stde_Fkey = lido(rs, u"tore_stat"_s);
    NumeroParcela = lido(rs, u"tore_sequ"_s);
    CentroCusto_Fkey = lido(rs, u"tore_acco_fkey"_s);
    PlanoContas_Fkey = lido(rs, u"tore_foac_fkey"_s);
    BancoPortador_Fkey = lido(rs, u"tore_bank_fkey"_s);
    Observacao = core::aparar(lido(rs, u"tore_memo"_s));
    Nota_Fkey = lido(rs, u"tore_fiou_fkey"_s);
    Position_Fkey = core::aparar(lido(rs, u"tore_acpo_fkey"_s));
    Payment_Type_Fkey = core::aparar(lido(rs, u"tore_acpa_fkey"_s));
    Selo_Fkey = core::aparar(lido(rs, u"tore_selo_fkey"_s));
    Acer_Fkey = core::aparar(lido(rs, u"tore_acer_fkey"_s));
    Afpg_Fkey = core::aparar(lido(rs, u"tore_afpg_fkey"_s));
    // Everything else that Update writes, so that a loaded title updated keeps what it held.
    Data_Carteira = data_em_texto(rs.fields(u"tore_data_carteira"_s));
    Baixa_Bank_Fkey = lido(rs, u"tore_baixa_bank_fkey"_s);
    Auditado = core::sim(rs.fields(u"tore_auditado"_s));
    Oser_Fkey = lido(rs, u"tore_oser_fkey"_s);
    Crca_Fkey = lido(rs, u"tore_crca_fkey"_s);
    Crdmg_id = lido(rs, u"tore_crdmg_id"_s);
    Cartao_Autorizacao = lido(rs, u"tore_numero_autorizacao"_s);
    // A NULL final count reads as 0, and Preencher_Campos then writes it back as 1.
    Sequencia_Final = qint16(rs.fields(u"tore_sequ_final"_s).toInt());
    Rebate_Percentual = core::numero(rs.fields(u"tore_rebate_percentual"_s));
    m_Filial = lido(rs, u"tore_site"_s);
    return true;
}

void Cls_FinanceMoviment_TORE::Preencher_Campos(Cls_Record& registro, const QString& empregado)
{
    // Conversion errors from Update also report Add's origin, because this method serves both.
    const QString& origem = kOrigemAdd;
    registro.Fd(u"tore_site"_s, m_Filial, Fd_Text);
    // The document and description are trimmed but not cut to a length, unlike on payables.
    registro.Fd(u"tore_docu_numb"_s, core::aparar(Documento), Fd_Text);
    registro.Fd(u"tore_desc"_s, core::aparar(Descricao), Fd_Text);
    registro.Fd(u"tore_cust_fkey"_s, Cust_Fkey, Fd_Text);
    registro.Fd(u"tore_prin_date"_s, data_ou_1900(DataImpressao, origem), Fd_Date);
    registro.Fd(u"tore_due__date"_s, data_ou_1900(DataVencimento, origem), Fd_Date);
    registro.Fd(u"tore_cafl_fkey"_s, Cash_Flow_Fkey, Fd_Text);
    registro.Fd(u"tore_bank_fkey"_s, texto_ou_nulo(BancoPortador_Fkey), Fd_Text);
    registro.Fd(u"tore_baixa_bank_fkey"_s, Baixa_Bank_Fkey.isEmpty() ? nulo_texto() : QVariant(Baixa_Bank_Fkey),
                Fd_Text);
    registro.Fd(u"tore_type"_s, texto_ou_nulo(Tyde_Fkey), Fd_Text);
    // A receivable keeps its own cost centre, and only an exactly empty key is written as NULL.
    registro.Fd(u"tore_acco_fkey"_s, CentroCusto_Fkey.isEmpty() ? nulo_texto() : QVariant(CentroCusto_Fkey), Fd_Text);
    registro.Fd(u"tore_foac_fkey"_s, texto_ou_nulo(PlanoContas_Fkey), Fd_Text);
    registro.Fd(u"tore_regi_empl_fkey"_s, empregado, Fd_Text);
    registro.Fd(u"tore_memo"_s, Observacao, Fd_Text);
    registro.Fd(u"tore_acpo_fkey"_s, texto_ou_nulo(Position_Fkey), Fd_Text);
    registro.Fd(u"tore_acpa_fkey"_s, texto_ou_nulo(Payment_Type_Fkey), Fd_Text);
    registro.Fd(u"tore_data_carteira"_s, data_ou_nula(Data_Carteira, origem), Fd_Date);
    // The fiscal document is written on every save. Unlike on payables, it is not left out when
    // blank.
    registro.Fd(u"tore_fiou_fkey"_s, texto_ou_nulo(Nota_Fkey), Fd_Text);
    registro.Fd(u"tore_sequ"_s, mod_Coletor::Zeros_Esquerda(NumeroParcela, 4), Fd_Text);
    registro.Fd(u"tore_stat"_s, Stde_Fkey, Fd_Text);
    registro.Fd(u"tore_selo_fkey"_s, texto_ou_nulo(Selo_Fkey), Fd_Text);
    registro.Fd(u"tore_auditado"_s, Auditado, Fd_Boolean);
    registro.Fd(u"tore_acer_fkey"_s, texto_ou_nulo(Acer_Fkey), Fd_Text);
    registro.Fd(u"tore_afpg_fkey"_s, texto_ou_nulo(Afpg_Fkey), Fd_Text);
    registro.Fd(u"tore_oser_fkey"_s, texto_ou_nulo(Oser_Fkey), Fd_Text);
    registro.Fd(u"tore_crca_fkey"_s, texto_ou_nulo(Crca_Fkey), Fd_Text);
    numero_ou_nulo(registro, u"tore_crdmg_id"_s, Crdmg_id, origem);
    registro.Fd(u"tore_numero_autorizacao"_s, core::aparar(Cartao_Autorizacao), Fd_Text);
    // Zero or a negative count is written as 1.
    registro.Fd(u"tore_sequ_final"_s, Sequencia_Final > 0 ? Sequencia_Final : 1, Fd_Long);
    // Update writes back whatever rebate the instance holds, so a value not loaded first replaces
    // the stored one.
    registro.Fd(u"tore_rebate_percentual"_s, Rebate_Percentual, Fd_Double);
}
