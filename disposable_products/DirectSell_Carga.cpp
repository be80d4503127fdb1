/*
 * Fills the direct-sell product screen's values. Carregar_Tela resolves the default manufacturer,
 * fills every pick list from its table and then selects the configured defaults; KYXLoad then
 * loads one stored product's columns over them. A list entry is plain text that begins with the
 * stored code, so Lista::selecionar_prefixo makes a choice by comparing an entry's leading
 * characters with a setting or a column. Every read goes through the collector's SQL helper, and a
 * NULL column reads as empty text. Lists must be filled before anything selects in them, because a
 * search of an empty list matches nothing and leaves the choice unchanged.
 */
#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Arquivos.h"
#include "disposable_products/DirectSell_Carga_Comum.h"
#include "disposable_products/DirectSell_Regras.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace disposable_products {

namespace {

// Carregar_Tela shows this when the default manufacturer setting does not lead to a description;
// saving then stays disabled.
const QString kSemFabricante = u"Atenção! Não existe nenhum fabricante padrão configurado para os Produtos Especiais. "
                               u"Contacte o suporte técnico."_s;
// This is the first entry of the history list, so index 0 means no history, and Aplicar_Historico
// relies on that.
const QString kSemHistorico = u"<< ESTE PRODUTO OU SERVIÇO NÃO POSSUI HISTÓRICO OU EXCESSÃO FISCAL >>"_s;
// This is the first entry of the IPI list, so index 0 is the choice for an empty stored IPI
// situation.
const QString kSemIpi = u"<ITEM NÃO SUJEITO AO IPI>"_s;
// These 200 blanks separate the visible text from the key that is appended at the end of each
// standard and history entry.
const QString kBrancos = QString(200, u' ');

// A column's text as stored; NULL reads as empty.
QString como_gravado(const QVariant& valor)
{
    return mod_Coletor::value_text(valor);
}

QString aparado(const QVariant& valor)
{
    return como_gravado(valor).trimmed();
}

// `valores` are passed to the helper as the statement's parameters, with no connection argument
// and unspecified options.
mod_Coletor::Recordset ler(const QString& sql, const QVariantList& valores = {})
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
}

// A coded list: the code as stored, " - " and the description (trimmed when asked).
QStringList itens_codificados(const QString& sql, bool aparar_descricao)
{
    // The code is never trimmed, so a space-padded code keeps its blanks and must match them
    // exactly. For example, the row ('UN', ' Unidade ') becomes 'UN - Unidade' with trimming and
    // 'UN -  Unidade ' without it.
    QStringList itens;
    for (auto rs = ler(sql); !rs.eof(); rs.move_next())
        itens << como_gravado(rs.fields(0)) + u" - "_s
                + (aparar_descricao ? aparado(rs.fields(1)) : como_gravado(rs.fields(1)));
    return itens;
}

} // namespace

// The standard list puts the description first and the key last, so it cannot be chosen by prefix;
// the coded lists put the code first.
void Encher_Listas(ValoresDirectSell& v)
{
    v.cboPadrao.itens.clear();
    for (auto rs = ler(u"SELECT paco_pkey, paco_desc FROM Product_Code_Schema WHERE paco_use_descartavel = 1 "
                       u"ORDER BY paco_desc"_s);
         !rs.eof(); rs.move_next())
        v.cboPadrao.itens << aparado(rs.fields(1)) + kBrancos + como_gravado(rs.fields(0));
    // The first standard is chosen when there is one, and -1 means none is chosen.
    v.cboPadrao.indice = v.cboPadrao.itens.isEmpty() ? -1 : 0;

    v.cboUnidade.itens = itens_codificados(u"SELECT unme_pkey, unme_desc FROM Unit_Measure ORDER BY unme_desc"_s, true);
    v.cboSituacao_Trib_A.itens
        = itens_codificados(u"SELECT stra_pkey, stra_desc FROM Situacao_Tributaria_A ORDER BY stra_pkey"_s, true);
    v.cboSituacao_Trib_B.itens
        = itens_codificados(u"SELECT sitr_code, sitr_desc FROM Situacao_Tributaria ORDER BY sitr_code"_s, true);
    v.cboCST_PIS.itens = itens_codificados(
        u"SELECT cstp_pkey, cstp_descricao FROM Situacao_Tributaria_PIS ORDER BY cstp_pkey"_s, false);
    v.cboCST_COFINS.itens = itens_codificados(
        u"SELECT cstc_pkey, cstc_descricao FROM Situacao_Tributaria_COFINS ORDER BY cstc_pkey"_s, false);
    // The fixed entry goes first, so the database's codes start at index 1 and index 0 stays the
    // no-IPI choice.
    v.cboCST_IPI.itens = QStringList { kSemIpi }
        + itens_codificados(u"SELECT csti_pkey, csti_descricao FROM Situacao_Tributaria_IPI ORDER BY csti_pkey"_s,
                            false);
    v.cboCST_IPI.indice = 0;

    v.cboHistorico.itens = QStringList { kSemHistorico };
    // The query has no ORDER BY, so history entries appear in whatever order the database returns
    // them.
    for (auto rs = ler(u"SELECT hifs_id, hifs_code, hifs_desc, hifs_nome FROM Historicos_Fiscais"_s); !rs.eof();
         rs.move_next()) {
        const QString nome = aparado(rs.fields(3));
        const QString desc = u" ["_s + aparado(rs.fields(2)) + u"]"_s;
        // An entry is built as the code, then ' - name [desc]', or just ' [desc]' when the name is
        // blank, then the blanks, then the id. For example, code 'H1' with an empty name and desc
        // 'Isento' gives 'H1 [Isento]', 200 blanks and the id.
        v.cboHistorico.itens << como_gravado(rs.fields(1)) + (nome.isEmpty() ? desc : u" - "_s + nome + desc) + kBrancos
                + como_gravado(rs.fields(0));
    }
    // This selects the fixed no-history entry, and index 0 also leaves the use list without a
    // choice.
    Aplicar_Historico(v, 0);

    v.cboSPED_Tipo.itens
        = itens_codificados(u"SELECT spti_pkey, spti_desc FROM SPED_Tipo_Item ORDER BY spti_pkey"_s, false);

    // NULL designers are left out, but a designer made only of blanks becomes an empty entry.
    v.cboDesigner_itens.clear();
    for (auto rs = ler(u"SELECT DISTINCT prod_designer FROM Product WHERE prod_designer IS NOT NULL"_s); !rs.eof();
         rs.move_next())
        v.cboDesigner_itens << aparado(rs.fields(0));

    v.cboHistorico_Usar.itens = QStringList {
        u"SEMPRE"_s,
        u"DENTRO DO ESTADO"_s,
        u"FORA DO ESTADO"_s,
        u"AC - Acre"_s,
        u"AL - Alagoas"_s,
        u"AP - Amapá"_s,
        u"AM - Amazonas"_s,
        u"BA - Bahia"_s,
        u"CE - Ceará"_s,
        u"DF - Distrito Federal"_s,
        u"ES - Espírito Santo"_s,
        u"GO - Goiás"_s,
        u"MA - Maranhão"_s,
        u"MT - Mato Grosso"_s,
        u"MS - Mato Grosso do Sul"_s,
        u"MG - Minas Gerais"_s,
        u"PA - Pará"_s,
        u"PB - Paraíba"_s,
        u"PR - Paraná"_s,
        u"PE - Pernambuco"_s,
        u"PI - Piauí"_s,
        u"RJ - Rio de Janeiro"_s,
        u"RS - Rio Grande do Sul"_s,
        u"RN - Rio Grande do Norte"_s,
        u"RO - Rondônia"_s,
        u"RR - Roraima"_s,
        u"SC - Santa Catarina"_s,
        u"SE - Sergipe"_s,
        u"SP - São Paulo"_s,
        u"TO - Tocantins"_s,
        u"EX - Exterior"_s,
    };
    // No use is chosen until a history after the first is applied.
    v.cboHistorico_Usar.indice = -1;
}

// Each list's default is found by matching the setting against an entry's first n characters: one
// for situation A, three trimmed for the unit, and two for every other list. For example, the unit
// setting 'UN' matches 'UN - Unidade', because 'UN ' trims to 'UN'. A setting that matches nothing
// leaves that list's choice as it was.
void Aplicar_Padroes(ValoresDirectSell& v)
{
    const auto ajuste = [](const char* chave) { return mod_Coletor::Ler_Setting(QString::fromLatin1(chave)); };
    v.cboSituacao_Trib_A.selecionar_prefixo(ajuste("CAD_PROD_DEFA_CST_ICMS_A"), 1);
    v.cboSituacao_Trib_B.selecionar_prefixo(ajuste("CAD_PROD_DEFA_CST_ICMS_B"), 2);
    const QString ipi = ajuste("CAD_PROD_DEFA_CST_IPI");
    // An empty IPI default selects the fixed not-subject entry rather than no entry at all.
    if (ipi.isEmpty())
        v.cboCST_IPI.indice = 0;
    else
        v.cboCST_IPI.selecionar_prefixo(ipi, 2);
    v.cboCST_PIS.selecionar_prefixo(ajuste("CAD_PROD_DEFA_CST_PIS"), 2);
    v.cboCST_COFINS.selecionar_prefixo(ajuste("CAD_PROD_DEFA_CST_COFINS"), 2);
    v.cboUnidade.selecionar_prefixo(ajuste("CAD_PROD_DEFA_UN"), 3, true);
    v.cboSPED_Tipo.selecionar_prefixo(ajuste("CAD_PROD_DEFA_SPED"), 2);
    v.txtAliquota_ICMS = ajuste("CAD_PROD_DEFA_ALIQ_ICMS");
    v.txtBase_ICMS = ajuste("CAD_PROD_DEFA_ALIQ_BASE_ICMS");
    v.txtAliquota_IPI = ajuste("CAD_PROD_DEFA_ALIQ_IPI");
    v.txtAliquota_PIS = ajuste("CAD_PROD_DEFA_ALIQ_PIS");
    v.txtAliquota_COFINS = ajuste("CAD_PROD_DEFA_ALIQ_COFINS");
    // For a database whose name begins with this prefix, compared without case, the screen's page
    // is set to 1.
    if (mod_Coletor::gsDatabase_Name.left(13).toUpper() == u"BELQON_DORVIA"_s)
        v.pagina = 1;
}

// The column reaches memory through a temporary file named by a new GUID without braces. The
// collector's helper writes that file, and it is read back whole. A missing or NULL column, or a
// failed write, leaves the photo as it was. The file is removed even when it could not be opened.
void Carregar_Foto(Foto& foto, const QVariant& coluna)
{
    if (!coluna.isValid() || coluna.isNull())
        return;
    const QString arquivo
        = mod_API::Pasta_Temporaria() + mod_Coletor::novo_guid().remove(u'{').remove(u'}') + u".tmp"_s;
    if (!mod_Coletor::Gravar_Campo_Arquivo(coluna, arquivo))
        return;
    QFile temporario(arquivo);
    if (temporario.open(QIODevice::ReadOnly))
        foto.imagem = temporario.readAll();
    temporario.close();
    temporario.remove();
}

namespace {

// The first entry whose first n characters are the stored value as it is (so a value stored
// with blanks matches nothing); none when the trimmed value is empty.
void selecionar_gravado(Lista& lista, const QVariant& coluna, int n)
{
    lista.indice = -1;
    if (!aparado(coluna).isEmpty())
        lista.selecionar_prefixo(como_gravado(coluna), n);
}

} // namespace

// The search is linear, so when prefixes repeat, the earliest entry wins. With no match, the
// method returns false and leaves indice unchanged. With aparar, only the entry's slice is
// trimmed, never `valor`.
bool Lista::selecionar_prefixo(const QString& valor, int n, bool aparar)
{
    for (int i = 0; i < itens.size(); ++i) {
        const QString inicio = aparar ? itens.at(i).left(n).trimmed() : itens.at(i).left(n);
        if (inicio == valor) {
            indice = i;
            return true;
        }
    }
    return false;
}

// Fills the mask ____.__.__ with the ASCII digits of `texto` in order, jumping over the dots and
// ignoring every other character. Digits past the eighth are dropped, and missing digits stay '_'.
// For example, '8471.30-12' gives '8471.30.12', and '123' gives '123_.__.__'.
QString ncm_como_exibido(const QString& texto)
{
    QString exibido = u"____.__.__"_s;
    qsizetype posicao = 0;
    for (const QChar c : texto) {
        if (!c.isDigit() || c.unicode() > u'9')
            continue;
        if (posicao == exibido.size())
            break;
        if (exibido.at(posicao) == u'.')
            ++posicao;
        exibido[posicao++] = c;
    }
    return exibido;
}

void Carregar_Tela(ValoresDirectSell& v, TelaDirectSell& tela)
{
    v.mskClass_Fiscal = ncm_como_exibido(u"00000000"_s);

    // The default manufacturer must resolve, or nothing may be saved from this screen. A setting
    // without a code names none: it is not looked up as the manufacturer of code zero.
    v.perFabricante.codigo = mod_Coletor::Ler_Setting(u"FACTORY_DEFAULT"_s).mid(2);
    if (!v.perFabricante.codigo.trimmed().isEmpty())
        Consultar_Fabricante(v.perFabricante, 1, tela);
    // Saving is allowed only when the description is filled; with no lookup, the description keeps
    // whatever it held before.
    v.salvar_habilitado = !v.perFabricante.descricao.isEmpty();
    if (!v.salvar_habilitado)
        tela.Avisar(kSemFabricante);

    // The lists are filled first and the defaults applied second, because the defaults select
    // within the lists just filled.
    Encher_Listas(v);
    Aplicar_Padroes(v);
}

// For a finished product, situations A and B go to their first entries and tax 3 goes to zero.
// Otherwise the ICMS base and rate, the IPI rate, the fiscal class and both situations are
// cleared.
void Aplicar_Tipo_Item(ValoresDirectSell& v, bool produto_acabado)
{
    v.optTipo_ProdutoAcabado = produto_acabado;
    if (produto_acabado) {
        v.cboSituacao_Trib_A.indice = v.cboSituacao_Trib_A.itens.isEmpty() ? -1 : 0;
        v.cboSituacao_Trib_B.indice = v.cboSituacao_Trib_B.itens.isEmpty() ? -1 : 0;
        v.txtTax3_Rate = u"0"_s;
    } else {
        v.txtBase_ICMS = u"0"_s;
        v.txtAliquota_IPI = u"0"_s;
        v.txtAliquota_ICMS = u"0"_s;
        v.mskClass_Fiscal = ncm_como_exibido({});
        v.cboSituacao_Trib_A.indice = -1;
        v.cboSituacao_Trib_B.indice = -1;
    }
}

void Aplicar_Historico(ValoresDirectSell& v, int indice)
{
    v.cboHistorico.indice = indice;
    // Any history after the no-history entry selects the first use, 'SEMPRE', provided the use
    // list has entries. Index 0 or below clears the use.
    v.cboHistorico_Usar.indice = indice > 0 && !v.cboHistorico_Usar.itens.isEmpty() ? 0 : -1;
}

void Aplicar_Descricao(ValoresDirectSell& v, const QString& texto)
{
    v.txtDesc_Prod = texto;
    v.txtDescricaoTecnica = texto;
}

// The manufacturer field is enabled only while the factory is shown.
void Aplicar_ShowFactory(ValoresDirectSell& v, bool mostrar)
{
    v.ShowFactory = mostrar;
    v.perFabricante.habilitado = mostrar;
}

// `apos_aliquotas` runs after the rates are set and before the situations and the fiscal class are
// read. With KYXLoad's item-type rule, the situations and class the rule clears are then replaced
// by the stored ones, but any rate the rule zeroes stays zero.
void Carregar_Fiscais(ValoresDirectSell& v, const mod_Coletor::Recordset& rs,
                      const std::function<void()>& apos_aliquotas)
{
    // The unit is matched on two characters without trimming, unlike the unit default, which uses
    // three trimmed characters.
    selecionar_gravado(v.cboUnidade, rs.fields(u"prod_unit"_s), 2);
    v.txtAliquota_ICMS = como_gravado(rs.fields(u"prod_defa_tax1"_s));
    v.txtAliquota_IPI = como_gravado(rs.fields(u"prod_defa_tax2"_s));
    v.txtTax3_Rate = como_gravado(rs.fields(u"prod_defa_tax3"_s));
    v.txtBase_ICMS = como_gravado(rs.fields(u"prod_defa_tax1_base"_s));
    if (apos_aliquotas)
        apos_aliquotas();
    selecionar_gravado(v.cboSituacao_Trib_A, rs.fields(u"prod_trib_situ_a"_s), 1);
    selecionar_gravado(v.cboSituacao_Trib_B, rs.fields(u"prod_trib_situ"_s), 2);
    // The stored class is trimmed and then masked, so '84713012' shows as 8471.30.12.
    v.mskClass_Fiscal = ncm_como_exibido(aparado(rs.fields(u"prod_fisc_clas"_s)));
    v.txtAliquota_PIS = como_gravado(rs.fields(u"prod_aliquota_pis"_s));
    v.txtAliquota_COFINS = como_gravado(rs.fields(u"prod_aliquota_cofins"_s));

    // A situation not in its list keeps the default's choice; an empty one shows none (IPI:
    // its first entry, "not subject to IPI").
    for (auto [lista, coluna] :
         { std::pair { &v.cboCST_PIS, u"prod_cstp_fkey"_s }, std::pair { &v.cboCST_COFINS, u"prod_cstc_fkey"_s } }) {
        const QVariant valor = rs.fields(coluna);
        if (aparado(valor).isEmpty())
            lista->indice = -1;
        else
            lista->selecionar_prefixo(como_gravado(valor), 2);
    }
    const QVariant ipi = rs.fields(u"prod_csti_fkey"_s);
    if (aparado(ipi).isEmpty())
        v.cboCST_IPI.indice = v.cboCST_IPI.itens.isEmpty() ? -1 : 0;
    else
        v.cboCST_IPI.selecionar_prefixo(como_gravado(ipi), 2);
}

// Edit mode is set even when the key finds no row; in that case nothing else changes and
// CurrentKey keeps its old value.
void KYXLoad(ValoresDirectSell& v, const QString& sProd_Pkey, TelaDirectSell& tela)
{
    v.edicao = true;
    const auto rs = ler(u"SELECT * FROM Product WHERE prod_pkey = ?"_s, { sProd_Pkey });
    if (rs.eof())
        return;
    v.CurrentKey = sProd_Pkey;

    v.txtReferencia_Fornecedor.clear();
    // With no preferred quotation, the reference stays empty and the supplier field keeps what it
    // had.
    const QString fornecedor = aparado(mod_Coletor::Buscar_Campo(
        u"proq_dist_fkey"_s, u"Product_Quotation"_s, u"proq_prod_fkey"_s, sProd_Pkey, u"AND proq_preferencial = 1"_s));
    if (!fornecedor.isEmpty()) {
        v.perFornecedor.codigo = fornecedor.mid(2);
        Consultar_Fornecedor(v.perFornecedor, 1, tela);
        // The reference query uses the full supplier key, not the shortened code. TOP 1 has no
        // order here, so when there are several references, the first row returned is used.
        const auto referencia = ler(u"SELECT TOP 1 disp_refe FROM Distributor_Product WHERE disp_prod_fkey = ? "
                                    u"AND disp_dist_fkey = ?"_s,
                                    { sProd_Pkey, fornecedor });
        v.txtReferencia_Fornecedor = referencia.eof() ? QString() : aparado(referencia.fields(0));
    }

    v.txtSell_Pric = como_gravado(rs.fields(u"prod_sell_price"_s));
    // Unlike Carregar_Tela, this looks up the manufacturer even when the stored key is empty.
    v.perFabricante.codigo = como_gravado(rs.fields(u"prod_fact_fkey"_s)).mid(2);
    Consultar_Fabricante(v.perFabricante, 1, tela);
    // The description first: its rule copies it into the technical description, which then
    // takes its own stored text.
    Aplicar_Descricao(v, aparado(rs.fields(u"prod_desc"_s)));
    v.txtDescricaoTecnica = aparado(rs.fields(u"prod_desc_tecn"_s));
    const QVariant servico = rs.fields(u"prod_service"_s);
    // A NULL or false service flag means a finished product.
    Carregar_Fiscais(v, rs, [&] { Aplicar_Tipo_Item(v, servico.isNull() || !servico.toBool()); });

    // The SPED type is cleared first, so an empty or unmatched stored type shows none. Here the
    // stored value is trimmed before matching, which the other stored matches in this file do not
    // do.
    v.cboSPED_Tipo.indice = -1;
    const QString sped = aparado(rs.fields(u"prod_spti_fkey"_s));
    if (!sped.isEmpty())
        v.cboSPED_Tipo.selecionar_prefixo(sped, 2);

    v.txtDimensoes = aparado(rs.fields(u"prod_dimensoes"_s));
    v.txtAcabamento = aparado(rs.fields(u"prod_acabamento"_s));
    v.cboDesigner = aparado(rs.fields(u"prod_designer"_s));
    // Index 0 takes the small picture and index 1 the large one; a NULL column keeps whatever
    // picture was already there.
    Carregar_Foto(v.imgFoto[0], rs.fields(u"prod_picture_small"_s));
    Carregar_Foto(v.imgFoto[1], rs.fields(u"prod_picture_large"_s));
}

} // namespace disposable_products
