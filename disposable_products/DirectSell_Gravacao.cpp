#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Arquivos.h"
#include "disposable_products/DirectSell_Regras.h"
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "products/Cls_Product_Quotation.h"
#include "products/product_key.h"
#include "stock/Cls_Stock.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace disposable_products {

namespace {

const QString kFonte = u"Tela Produto Descartável"_s;
const QString kMemo = u"frm_DirectSell.KYXSave()"_s;
const QString kCodigoRepetido = u"Já existe um produto com o mesmo código manual especificado. Substitua por outro e "
                                u"tente novamente."_s;
const QVariant kNulo { QMetaType::fromType<QString>() };
const char* const kColunasInsercao[]
    = { "prod_list_pric", "prod_list_disc", "prod_avge_buy__pric", "prod_gain_perc", "prod_disc",     "prod_min__qty",
        "prod_max__qty",  "prod_actu_qty",  "prod_acum_qty",       "prod_acum_buy",  "prod_acum_sell" };

// A numeric field's value handed to another component: two decimals, further ones cut.
double numero(const QString& texto)
{
    return mod_Coletor::Numero_Texto_SQL(texto, 2).toDouble();
}

// A numeric field's value in a row: the record writes it with three decimals.
void moeda(Cls_Record& rec, const char* coluna, const QString& texto)
{
    rec.Fd(QString::fromLatin1(coluna), texto, Fd_Currency);
}

QString prefixo_da_chave()
{
    const QString prefixo = mod_Coletor::Ler_Setting(u"ERP_PRDESCTV_KEY_PREFIX"_s).left(2).trimmed();
    return prefixo.size() == 2 ? prefixo : u"##"_s;
}

// The columns written on insert and on update alike.
void colunas_comuns(Cls_Record& rec, const ValoresDirectSell& v)
{
    const bool acabado = v.optTipo_ProdutoAcabado;
    const QString descricao = v.txtDesc_Prod.trimmed();
    moeda(rec, "prod_sell_price", v.txtSell_Pric);
    rec.Fd(u"prod_fact_fkey"_s, mod_Coletor::gsEnte + v.perFabricante.codigo, Fd_Text);
    rec.Fd(u"prod_desc"_s, descricao, Fd_Text);
    rec.Fd(u"prod_desc_tecn"_s, v.txtDescricaoTecnica.trimmed(), Fd_Text);
    rec.Fd(u"prod_alia"_s, descricao.left(80), Fd_Text);
    rec.Fd(u"prod_upda_date"_s, u"GETDATE()"_s, Fd_Raw);
    rec.Fd(u"prod_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(u"prod_unit"_s, v.cboUnidade.texto().left(2), Fd_Text);
    moeda(rec, "prod_defa_tax1", v.txtAliquota_ICMS);
    moeda(rec, "prod_defa_tax2", v.txtAliquota_IPI);
    moeda(rec, "prod_defa_tax3", v.txtTax3_Rate);
    moeda(rec, "prod_defa_tax1_base", v.txtBase_ICMS);
    rec.Fd(u"prod_trib_situ_a"_s, acabado ? v.cboSituacao_Trib_A.texto().left(1) : u"0"_s, Fd_Text);
    rec.Fd(u"prod_trib_situ"_s, acabado ? v.cboSituacao_Trib_B.texto().left(2) : u"41"_s, Fd_Text);
    rec.Fd(u"prod_fisc_clas"_s, acabado ? v.mskClass_Fiscal : u"00000000"_s, Fd_Text);
    rec.Fd(u"prod_service"_s, !acabado, Fd_Boolean);
    rec.Fd(u"prod_acabado"_s, acabado, Fd_Boolean);
    moeda(rec, "prod_aliquota_pis", v.txtAliquota_PIS);
    moeda(rec, "prod_aliquota_cofins", v.txtAliquota_COFINS);
    rec.Fd(u"prod_cstp_fkey"_s, v.cboCST_PIS.selecionado() ? QVariant(v.cboCST_PIS.texto().left(2)) : kNulo, Fd_Text);
    rec.Fd(u"prod_cstc_fkey"_s, v.cboCST_COFINS.selecionado() ? QVariant(v.cboCST_COFINS.texto().left(2)) : kNulo,
           Fd_Text);
    // The first entry of the IPI list is "not subject to IPI".
    rec.Fd(u"prod_csti_fkey"_s,
           v.cboCST_IPI.selecionado() && v.cboCST_IPI.indice > 0 ? QVariant(v.cboCST_IPI.texto().left(2)) : kNulo,
           Fd_Text);
    rec.Fd(u"prod_spti_fkey"_s, v.cboSPED_Tipo.texto().left(2), Fd_Text);
    rec.Fd(u"prod_dimensoes"_s, v.txtDimensoes, Fd_Text);
    rec.Fd(u"prod_acabamento"_s, v.txtAcabamento, Fd_Text);
    rec.Fd(u"prod_designer"_s, v.cboDesigner, Fd_Text);
}

// The new row under the next key of the prefix, read just before it inside the level. On the
// server a key taken all the same by a row written outside this program is drawn again, a few
// times at most.
QString inserir_produto(const ValoresDirectSell& v, const QString& codigo)
{
    auto& conexao = mod_Coletor::conexao_compartilhada(u"frm_DirectSell.KYXSave()"_s);
    const QString prefixo = prefixo_da_chave();
    const QString familia = mod_Coletor::gsDatabase_Name == u"TIRMALEO"_s
        ? u"01030101"_s
        : mod_Coletor::Ler_Setting(u"PROD_DESCARTAVEL_FAL3"_s);
    for (int tentativa = 1;; ++tentativa) {
        const QString chave = products::next_product_key(conexao, prefixo);
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Product"_s);
        rec.Fd(u"prod_pkey"_s, chave, Fd_Text);
        rec.Fd(u"prod_codigo_resumido"_s, u"dbo.Fc_KYX_GetProd_Codigo_Resumido()"_s, Fd_Raw);
        rec.Fd(u"prod_bar__code"_s, codigo, Fd_Text);
        rec.Fd(u"prod_fal3_fkey"_s, familia, Fd_Text);
        rec.Fd(u"prod_ente"_s, mod_Coletor::gsEnte, Fd_Text);
        rec.Fd(u"prod_code"_s, u"0000"_s, Fd_Text);
        rec.Fd(u"prod_regi_date"_s, u"GETDATE()"_s, Fd_Raw);
        for (const char* coluna : kColunasInsercao)
            rec.Fd(QString::fromLatin1(coluna), 0, Fd_Currency);
        rec.Fd(u"prod_defa_tax2_base"_s, 100, Fd_Currency);
        rec.Fd(u"prod_defa_tax3_base"_s, 100, Fd_Currency);
        rec.Fd(u"prod_type"_s, u"2"_s, Fd_Text);
        moeda(rec, "prod_buy__pric", v.txtBuy_Price);
        colunas_comuns(rec, v);
        rec.CreateSQL();
        try {
            mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
            return chave;
        } catch (const platform::Error& e) {
            if (conexao.is_embedded() || tentativa >= 3 || !platform::is_duplicate_key(e))
                throw;
        }
    }
}

// The pictures whose tags ask for it: a file chosen replaces the column with its bytes, bound
// on the shared connection inside the level; a picture removed empties the column.
void gravar_fotos(const ValoresDirectSell& v, const QString& chave)
{
    auto& conexao = mod_Coletor::conexao_compartilhada(u"frm_DirectSell.KYXSave()"_s);
    const QString colunas[2] = { u"prod_picture_small"_s, u"prod_picture_large"_s };
    for (int i = 0; i < 2; ++i) {
        const QString& tag = v.imgFoto[i].tag;
        if (tag == kTagExcluir)
            mod_Coletor::Executar_SQL(u"UPDATE Product SET "_s + colunas[i] + u" = NULL WHERE prod_pkey = ?"_s, nullptr,
                                      mod_Coletor::adExecuteNoRecords, { chave });
        else if (!tag.isEmpty() && QFileInfo(tag).isFile())
            mod_Coletor::Gravar_Arquivo_Em_Campo(conexao,
                                                 u"SELECT "_s + colunas[i] + u" FROM Product WHERE prod_pkey = ?"_s,
                                                 colunas[i], tag, { chave });
    }
}

void gravar_historico(const ValoresDirectSell& v, const QString& chave)
{
    QString uso;
    switch (v.cboHistorico_Usar.indice) {
    case 0:
        uso = u"S"_s;
        break;
    case 1:
        uso = u"D"_s;
        break;
    case 2:
        uso = u"F"_s;
        break;
    default:
        uso = v.cboHistorico_Usar.texto().left(2);
    }
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Product_Historicos_Fiscais"_s);
    rec.Fd(u"prhi_prod_fkey"_s, chave, Fd_Text);
    rec.Fd(u"prhi_hifs_id"_s, v.cboHistorico.texto().right(10).trimmed(), Fd_Integer);
    rec.Fd(u"prhi_uso"_s, uso, Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

void Save_Distributor_Product(const QString& sDist_Pkey, const QString& sProd_Pkey, const QString& sReferencia)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Distributor_Product"_s);
    rec.Fd(u"disp_prod_fkey"_s, sProd_Pkey, Fd_Text);
    rec.Fd(u"disp_dist_fkey"_s, sDist_Pkey, Fd_Text);
    rec.Fd(u"disp_refe"_s, sReferencia.left(20), Fd_Text);
    rec.Fd(u"disp_prod_desc"_s, QString(u""_s), Fd_Text);
    rec.Fd(u"disp_expo_date"_s, u"NULL"_s, Fd_Raw);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

// The chosen supplier's quotation and reference replace the ones stored for the product. A new
// product's quotation is at the price typed; an existing one's, whose price field is not
// loaded, at its stored replacement cost.
void gravar_fornecedor(const ValoresDirectSell& v, const QString& chave, bool novo)
{
    const QString fornecedor = mod_Coletor::gsEnte + v.perFornecedor.codigo;
    mod_Coletor::Executar_SQL(u"DELETE FROM Product_Quotation WHERE proq_prod_fkey = ? AND proq_dist_fkey = ?"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { chave, fornecedor });
    mod_Coletor::Executar_SQL(u"DELETE FROM Distributor_Product WHERE disp_prod_fkey = ? AND disp_dist_fkey = ?"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { chave, fornecedor });
    if (!v.perFornecedor.preenchido())
        return;
    const Currency preco = novo
        ? Currency::from_text(mod_Coletor::Numero_Texto_SQL(v.txtBuy_Price, 2))
        : Currency::from_variant(mod_Coletor::Executar_SQL(u"SELECT prod_buy__pric FROM Product WHERE prod_pkey = ?"_s,
                                                           nullptr, mod_Coletor::adOptionUnspecified, { chave })
                                     .fields(0));
    Cls_Product_Quotation cotacao;
    cotacao.setData_Cotacao(mod_Coletor::Data_Hora_Servidor());
    cotacao.setProd_Pkey(chave);
    cotacao.setDist_Pkey(fornecedor);
    cotacao.setPreco_Unitario(preco);
    cotacao.setPreco_NET(preco);
    cotacao.setPerc_IPI(numero(v.txtAliquota_IPI));
    cotacao.setPerc_ICMS(numero(v.txtAliquota_ICMS));
    cotacao.setEntrega_Dias(0);
    cotacao.setPreferencial(true);
    QString cotacao_chave;
    cotacao.Save(cotacao_chave);
    if (!v.txtReferencia_Fornecedor.trimmed().isEmpty())
        Save_Distributor_Product(fornecedor, chave, v.txtReferencia_Fornecedor);
}

void gravar_cliente(const ValoresDirectSell& v, const QString& chave)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Customer_Product"_s);
    rec.Fd(u"cusp_pkey"_s, chave + v.perCliente.chave, Fd_Text);
    rec.Fd(u"cusp_prod_fkey"_s, chave, Fd_Text);
    rec.Fd(u"cusp_cust_fkey"_s, v.perCliente.chave, Fd_Text);
    rec.Fd(u"cusp_refe"_s, v.txtMascara_Cliente_Codigo.trimmed(), Fd_Text);
    rec.Fd(u"cusp_prod_desc"_s, v.txtMascara_Cliente_Descricao.trimmed(), Fd_Text);
    rec.Fd(u"cusp_expo_date"_s, u"NULL"_s, Fd_Raw);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

enum class Resultado { Gravado, Codigo_Repetido, Produto_Ausente };

// Everything of the save in one level: leaving it by an error or an early return rolls all
// of it back, and only a complete save commits. The new key goes into chave.
Resultado gravar(const ValoresDirectSell& v, QString& chave)
{
    const bool novo = v.CurrentKey.isEmpty();
    mod_Coletor::NivelTransacao nivel(u"frm_DirectSell.KYXSave()"_s);
    if (novo) {
        QString codigo;
        if (v.optCode_Automatico) {
            QString descricao;
            QString apelido;
            codigo = Cls_Stock().GetCode_Schema(v.cboPadrao.texto().right(50).trimmed(), descricao, apelido);
        } else {
            codigo = v.txtCodigo.trimmed();
            // Under lock on the server until the insert commits, as the code schema's read is.
            if (!mod_Coletor::Executar_SQL(u"SELECT TOP 1 prod_pkey FROM Product WITH (UPDLOCK, HOLDLOCK) "
                                           u"WHERE prod_bar__code = ?"_s,
                                           nullptr, mod_Coletor::adOptionUnspecified, { codigo })
                     .eof())
                return Resultado::Codigo_Repetido;
        }
        chave = inserir_produto(v, codigo);
    } else {
        chave = v.CurrentKey;
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.Edit(u"Product"_s, u"WHERE prod_pkey = ?"_s);
        colunas_comuns(rec, v);
        rec.CreateSQL();
        qint64 alteradas = 0;
        mod_Coletor::Executar_SQL(rec.SQL(), &alteradas, mod_Coletor::adExecuteNoRecords,
                                  rec.parameters() + QVariantList { chave });
        if (alteradas == 0)
            return Resultado::Produto_Ausente;
    }

    Cls_Product produto;
    QString fonte = kFonte;
    // An existing product's buy price is neither shown nor loaded: only its sale price is logged.
    if (novo)
        produto.Gerar_Log_Custo_Reposicao(chave, numero(v.txtBuy_Price), fonte, kMemo);
    produto.Gerar_Log_Preco_Venda(chave, numero(v.txtSell_Pric), 1, fonte, kMemo);
    gravar_fotos(v, chave);
    if (novo && v.cboHistorico.indice > 0)
        gravar_historico(v, chave);
    gravar_fornecedor(v, chave, novo);
    if (novo && v.perCliente.preenchido())
        gravar_cliente(v, chave);
    nivel.commit();
    return Resultado::Gravado;
}

} // namespace

bool KYXSave(ValoresDirectSell& v, TelaDirectSell& tela)
{
    const bool novo = v.CurrentKey.isEmpty();
    QString chave;
    Resultado resultado;
    try {
        resultado = gravar(v, chave);
    } catch (const platform::Error& e) {
        // The level is rolled back by now: the box never shows while other terminals wait.
        if (novo)
            v.CurrentKey.clear();
        tela.Exibir_Erro(e);
        return false;
    }
    switch (resultado) {
    case Resultado::Codigo_Repetido:
        v.CurrentKey.clear();
        tela.Avisar(kCodigoRepetido);
        return false;
    case Resultado::Produto_Ausente:
        return false;
    case Resultado::Gravado:
        break;
    }
    v.CurrentKey = chave;
    return true;
}

void cmdClose_Click(ValoresDirectSell& v, TelaDirectSell& tela)
{
    // Enter in the buy price runs this too: a save the screen has disabled stays refused.
    if (!v.salvar_habilitado)
        return;
    if (!ValuesValidation(v, tela))
        return;
    v.salvar_habilitado = false;
    if (tela.Perguntar_Sim_Nao_Cancelar(u"Confirma a gravação dos dados?"_s) != TelaDirectSell::Resposta::Sim) {
        v.salvar_habilitado = true;
        return;
    }
    if (KYXSave(v, tela)) {
        v.Sucess = true;
        return;
    }
    tela.Avisar_Critico(u"Registro não atualizado!"_s);
    v.salvar_habilitado = true;
}

bool cmdCancelar_Click(ValoresDirectSell& v, TelaDirectSell& tela)
{
    if (!tela.Perguntar(u"Confirma desistência?"_s))
        return false;
    v.Sucess = false;
    return true;
}

} // namespace disposable_products
