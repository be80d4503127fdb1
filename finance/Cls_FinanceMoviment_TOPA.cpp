/*
 * Creates, loads and updates payable titles in Account_ToPay along with their cost-centre shares
 * in Account_ToPay_Account. Add hands a nature-1 NovoTitulo to adicionar_titulo with two
 * callbacks: colunas fills the row, and depois writes the shares under the key the insert
 * produced. Load fills the public fields and m_Rateio from a stored title. Update deletes the
 * shares, rewrites the row through the same Preencher_Campos, and writes m_Rateio back inside one
 * transaction level, so calling Load and then Update keeps what was stored. m_Rateio is the state
 * shared by Add_Account, Load, Add and Update.
 */
#include "finance/Cls_FinanceMoviment_TOPA.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Cls_FinanceMoviment.h"
#include "finance/financeiro_comum.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace finance;

namespace {

const QString kOrigemAdd = u"Cls_FinanceMoviment_TOPA.Add()"_s;
const QString kOrigemUpdate = u"Cls_FinanceMoviment_TOPA.Update()"_s;

// Built once at static initialisation, and requires familia_de(1) to yield a family.
const Familia kPagar = *familia_de(1);

QString texto_lido(const mod_Coletor::Recordset& rs, const QString& coluna)
{
    return core::texto(rs.fields(coluna));
}

} // namespace

void Cls_FinanceMoviment_TOPA::Get_Valor_Juros_Multa_Desconto(const QString& sTopa_Pkey, double& dRET_Total_Multa,
                                                              double& dRET_Total_Juros, double& dRET_Total_Desconto)
{
    // QMap::value returns 0 for a mark missing from the result, so a title with no such movements
    // reports 0 for that total.
    const QMap<QString, double> somas
        = somas_por_marca(1, sTopa_Pkey, { u"mofi_juros"_s, u"mofi_multa"_s, u"mofi_desconto"_s });
    dRET_Total_Multa = somas.value(u"mofi_multa"_s);
    dRET_Total_Juros = somas.value(u"mofi_juros"_s);
    dRET_Total_Desconto = somas.value(u"mofi_desconto"_s);
}

void Cls_FinanceMoviment_TOPA::Add_Account(const QString& sAcco_Pkey, double dParticipacao)
{
    // This is a linear scan, so adding account A at 60 and then A at 40 keeps 60. Rows filled by
    // Load are checked the same way.
    for (const Cls_Finance_Moviment_TOPA_A& item : std::as_const(m_Rateio))
        if (item.Account_Pkey == sAcco_Pkey)
            return;
    m_Rateio.append(Cls_Finance_Moviment_TOPA_A { sAcco_Pkey, dParticipacao });
}

void Cls_FinanceMoviment_TOPA::Show_Ticket(const QString&, Currency, const QString&, const QDate&, const QString&,
                                           const QString&, const QString&)
{
    recibo_indisponivel(u"Cls_FinanceMoviment_TOPA.Show_Ticket()"_s);
}

QString Cls_FinanceMoviment_TOPA::GetNewCode()
{
    // The code is drawn from the payables family for the year of the workstation.
    return proximo_codigo_titulo(kPagar, ano_da_estacao());
}

bool Cls_FinanceMoviment_TOPA::Add(bool bUseTransaction, QString& sRET_Topa_Pkey)
{
    // An empty branch takes the session's branch and keeps it for later Update calls on this
    // instance.
    if (m_Filial.isEmpty())
        m_Filial = mod_Coletor::gsFilial;
    NovoTitulo titulo;
    titulo.natureza = 1;
    titulo.mofi = Mofi_Fkey;
    titulo.valor = ValorEmissao;
    titulo.emissao = DataEmissao;
    titulo.vencimento = DataVencimento;
    // All six amount columns start at 0, and the issue value travels separately in titulo.valor.
    titulo.colunas = [this](Cls_Record& registro, const QString& empregado) {
        registro.Fd(u"topa_acer_fkey"_s, texto_ou_nulo(Acer_Fkey), Fd_Text);
        for (const QString& montante : { u"topa_valu"_s, u"topa_valu_liqu"_s, u"topa_othe_tax__valu"_s,
                                         u"topa_disc_valu"_s, u"topa_dela_tax__valu"_s, u"topa_paid_valu"_s })
            registro.Fd(montante, 0, Fd_Double);
        Preencher_Campos(registro, empregado);
    };
    // Shares are written only after the title row exists, under its new key.
    titulo.depois = [this](const QString& chave) { Gravar_Rateio(chave); };
    return adicionar_titulo(titulo, bUseTransaction, sRET_Topa_Pkey, kOrigemAdd);
}

bool Cls_FinanceMoviment_TOPA::Load(const QString& sAccount_Pkey)
{
    const mod_Coletor::Recordset rs
        = mod_Coletor::Executar_SQL(u"SELECT * FROM Account_ToPay WHERE topa_pkey = ?"_s, nullptr,
                                    mod_Coletor::adOptionUnspecified, { sAccount_Pkey });
    // An unknown key returns before any field or share is touched.
    if (!rs.is_open() || rs.eof())
        return false;
    // The columns the suite reads directly raise when NULL, before any field changes.
    for (const QString& coluna : { u"topa_docu_numb"_s, u"topa_valu"_s, u"topa_valu_liqu"_s })
        if (rs.fields(coluna).isNull())
            throw platform::Error(94, u"Cls_FinanceMoviment_TOPA.Load()"_s,
                                  u"Uso inválido de Null: %1 do título %2."_s.arg(coluna, sAccount_Pkey));
    // The shares are read in toac_pkey order, which becomes the order of Rateio().
    const mod_Coletor::Recordset rateio = mod_Coletor::Executar_SQL(
        u"SELECT toac_acco_fkey, toac_percent FROM Account_ToPay_Account WHERE toac_topa_fkey = ? ORDER BY toac_pkey"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sAccount_Pkey });

    m_Pkey = texto_lido(rs, u"topa_pkey"_s);
    Documento = core::aparar(texto_lido(rs, u"topa_docu_numb"_s));
    // Issue and net values are read as Currency. Only ValorEmissao is writable, and m_ValorLiquido
    // is exposed read-only through ValorLiquido().
    ValorEmissao = Currency::from_variant(rs.fields(u"topa_valu"_s));
    m_ValorLiquido = Currency::from_variant(rs.fields(u"topa_valu_liqu"_s));
    Position_Fkey = core::aparar(texto_lido(rs, u"topa_acpo_fkey"_s));
    Payment_Type_Fkey = core::aparar(texto_lido(rs, u"topa_acpa_fkey"_s));
    // Everything else that Update writes, so that a loaded title updated keeps what it held.
    Descricao = texto_lido(rs, u"topa_desc"_s);
    Mofi_Fkey = texto_lido(rs, u"topa_mofi_fkey"_s);
    Cash_Flow_Fkey = texto_lido(rs, u"topa_cafl_fkey"_s);
    Dist_Fkey = texto_lido(rs, u"topa_dist_fkey"_s);
    // Stored dates are turned into the day-first text form that Preencher_Campos parses back.
    DataImpressao = data_em_texto(rs.fields(u"topa_prin_date"_s));
    DataVencimento = data_em_texto(rs.fields(u"topa_due__date"_s));
    DataEmissao = data_em_texto(rs.fields(u"topa_regi_date"_s));
    Tyde_Fkey = texto_lido(rs, u"topa_type"_s);
    Stde_Fkey = texto_lido(rs, u"topa_stat"_s);
    NumeroParcela = texto_lido(rs, u"topa_sequ"_s);
    PlanoContas_Fkey = texto_lido(rs, u"topa_foac_fkey"_s);
    BancoPortador_Fkey = texto_lido(rs, u"topa_bank_fkey"_s);
    Observacao = texto_lido(rs, u"topa_memo"_s);
    Nota_Fkey = texto_lido(rs, u"topa_fiin_fkey"_s);
    Data_Carteira = data_em_texto(rs.fields(u"topa_data_carteira"_s));
    Baixa_Bank_Fkey = texto_lido(rs, u"topa_baixa_bank_fkey"_s);
    Auditado = core::sim(rs.fields(u"topa_auditado"_s));
    Acer_Fkey = texto_lido(rs, u"topa_acer_fkey"_s);
    Selo_Fkey = texto_lido(rs, u"topa_selo_fkey"_s);
    Nota_Fiou_Pkey = texto_lido(rs, u"topa_fiou_fkey"_s);
    Arrecadacao_Codigo = texto_lido(rs, u"topa_doc_arrecadacao_codigo"_s);
    Arrecadacao_UF = texto_lido(rs, u"topa_doc_arrecadacao_uf"_s);
    Arrecadacao_Documento = texto_lido(rs, u"topa_doc_arrecadacao_documento"_s);
    Arrecadacao_Autenticacao = texto_lido(rs, u"topa_doc_arrecadacao_autent_bancaria"_s);
    Projeto_ID = texto_lido(rs, u"topa_proj_fkey"_s);
    m_Filial = texto_lido(rs, u"topa_site"_s);
    // Loaded shares replace any already held rather than merging with them.
    m_Rateio.clear();
    for (const QVariantList& linha : rateio.rows())
        m_Rateio.append(Cls_Finance_Moviment_TOPA_A { core::texto(linha[0]), core::numero(linha[1]) });
    return true;
}

bool Cls_FinanceMoviment_TOPA::Update(const QString& sTopa_Pkey)
{
    // The employee is resolved before the level opens.
    const QString empregado = empregado_padrao(kOrigemUpdate);
    mod_Coletor::NivelTransacao nivel(kOrigemUpdate);
    mod_Coletor::Executar_SQL(u"DELETE FROM Account_ToPay_Account WHERE toac_topa_fkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { sTopa_Pkey });
    // No title: no shares of their own either; the level's end undoes the deletion above.
    if (!atualizar_titulo(kPagar, sTopa_Pkey, [&](Cls_Record& registro) { Preencher_Campos(registro, empregado); }))
        return false;
    // The new shares go in after the row update, under the same level as the deletion, so a
    // failure between them leaves nothing committed.
    Gravar_Rateio(sTopa_Pkey);
    nivel.commit();
    return true;
}

void Cls_FinanceMoviment_TOPA::Preencher_Campos(Cls_Record& registro, const QString& empregado)
{
    // Date and number conversion errors from Update also report Add's origin, because this method
    // serves both.
    const QString& origem = kOrigemAdd;
    registro.Fd(u"topa_site"_s, m_Filial, Fd_Text);
    // Cut to 20 characters and then trimmed. The description below is cut to 120.
    registro.Fd(u"topa_docu_numb"_s, core::aparar(core::cortar(Documento, 20)), Fd_Text);
    registro.Fd(u"topa_desc"_s, core::aparar(core::cortar(Descricao, 120)), Fd_Text);
    registro.Fd(u"topa_dist_fkey"_s, Dist_Fkey, Fd_Text);
    registro.Fd(u"topa_prin_date"_s, data_ou_1900(DataImpressao, origem), Fd_Date);
    registro.Fd(u"topa_due__date"_s, data_ou_1900(DataVencimento, origem), Fd_Date);
    registro.Fd(u"topa_cafl_fkey"_s, Cash_Flow_Fkey, Fd_Text);
    registro.Fd(u"topa_bank_fkey"_s, texto_ou_nulo(BancoPortador_Fkey), Fd_Text);
    // Only an exactly empty string becomes NULL here, so a string of spaces is written as it
    // stands.
    registro.Fd(u"topa_baixa_bank_fkey"_s, Baixa_Bank_Fkey.isEmpty() ? nulo_texto() : QVariant(Baixa_Bank_Fkey),
                Fd_Text);
    registro.Fd(u"topa_type"_s, texto_ou_nulo(Tyde_Fkey), Fd_Text);
    // A payable carries its cost centres in its shares.
    registro.Fd(u"topa_acco_fkey"_s, nulo_texto(), Fd_Text);
    registro.Fd(u"topa_foac_fkey"_s, texto_ou_nulo(PlanoContas_Fkey), Fd_Text);
    registro.Fd(u"topa_regi_empl_fkey"_s, empregado, Fd_Text);
    registro.Fd(u"topa_memo"_s, Observacao, Fd_Text);
    registro.Fd(u"topa_acpo_fkey"_s, texto_ou_nulo(Position_Fkey), Fd_Text);
    registro.Fd(u"topa_acpa_fkey"_s, texto_ou_nulo(Payment_Type_Fkey), Fd_Text);
    registro.Fd(u"topa_stat"_s, Stde_Fkey, Fd_Text);
    // The instalment number is padded to a width of 4 by Zeros_Esquerda.
    registro.Fd(u"topa_sequ"_s, mod_Coletor::Zeros_Esquerda(NumeroParcela, 4), Fd_Text);
    registro.Fd(u"topa_data_carteira"_s, data_ou_nula(Data_Carteira, origem), Fd_Date);
    // Left out when blank, so that an update never clears the fiscal document.
    if (!core::aparar(Nota_Fkey).isEmpty())
        registro.Fd(u"topa_fiin_fkey"_s, Nota_Fkey, Fd_Text);
    registro.Fd(u"topa_auditado"_s, Auditado, Fd_Boolean);
    registro.Fd(u"topa_selo_fkey"_s, texto_ou_nulo(Selo_Fkey), Fd_Text);
    registro.Fd(u"topa_fiou_fkey"_s, Nota_Fiou_Pkey.isEmpty() ? nulo_texto() : QVariant(Nota_Fiou_Pkey), Fd_Text);
    registro.Fd(u"topa_doc_arrecadacao_codigo"_s, Arrecadacao_Codigo, Fd_Text);
    registro.Fd(u"topa_doc_arrecadacao_uf"_s, Arrecadacao_UF, Fd_Text);
    registro.Fd(u"topa_doc_arrecadacao_documento"_s, Arrecadacao_Documento, Fd_Text);
    registro.Fd(u"topa_doc_arrecadacao_autent_bancaria"_s, Arrecadacao_Autenticacao, Fd_Text);
    numero_ou_nulo(registro, u"topa_proj_fkey"_s, Projeto_ID, origem);
}

void Cls_FinanceMoviment_TOPA::Gravar_Rateio(const QString& sTopa_Pkey)
{
    Cls_Record registro;
    registro.setDatabaseType(2);
    for (const Cls_Finance_Moviment_TOPA_A& item : std::as_const(m_Rateio)) {
        // The share's key is the title key, then the account key, then the integer percentage
        // padded to five digits. For example, if Inteiro_64 gives 25, the suffix is "00025".
        const qint64 inteiro = mod_Coletor::Inteiro_64(item.Percentual, u"Cls_FinanceMoviment_TOPA.Gravar_Rateio()"_s);
        // One insert is built and executed per share. An empty m_Rateio writes nothing.
        registro.AddNew(u"Account_ToPay_Account"_s);
        registro.Fd(u"toac_pkey"_s, sTopa_Pkey + item.Account_Pkey + QString::number(inteiro).rightJustified(5, u'0'),
                    Fd_Text);
        registro.Fd(u"toac_topa_fkey"_s, sTopa_Pkey, Fd_Text);
        registro.Fd(u"toac_acco_fkey"_s, item.Account_Pkey, Fd_Text);
        registro.Fd(u"toac_percent"_s, item.Percentual, Fd_Double);
        // A null QDateTime variant writes the export date as NULL.
        registro.Fd(u"toac_expo_date"_s, QVariant(QMetaType::fromType<QDateTime>()), Fd_Date);
        registro.CreateSQL();
        mod_Coletor::Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);
    }
}
