/*
 * Saves a disposable product from the screen's values. KYXSave runs gravar, which inserts a new
 * Product row or updates the existing one. gravar then writes the price logs, pictures, fiscal
 * history, supplier quotation and, for a new product, the customer link, all in one transaction
 * level that commits at its end. A repeated manual code or a vanished row comes back as a
 * Resultado, while errors arrive as platform::Error, which KYXSave catches and shows.
 * cmdClose_Click feeds validation and KYXSave into the shared confirm-and-save flow.
 */
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Arquivos.h"
#include "disposable_products/DirectSell_Gravacao_Comum.h"
#include "disposable_products/DirectSell_Regras.h"
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "products/Cls_Product_Quotation.h"
#include "stock/Cls_Stock.h"

using namespace Qt::Literals::StringLiterals;

namespace disposable_products {

namespace {

using namespace gravacao;

const QString kFonte = u"Tela Produto Descartável"_s;
const QString kMemo = u"frm_DirectSell.KYXSave()"_s;
const QString kCodigoRepetido = u"Já existe um produto com o mesmo código manual especificado. Substitua por outro e "
                                u"tente novamente."_s;

QString prefixo_da_chave()
{
    // Takes the setting's first two characters, trimmed; anything shorter after trimming falls
    // back to "##". For example "AB" is kept, while " A" trims to "A" and becomes "##".
    const QString prefixo = mod_Coletor::Ler_Setting(u"ERP_PRDESCTV_KEY_PREFIX"_s).left(2).trimmed();
    return prefixo.size() == 2 ? prefixo : u"##"_s;
}

// Starts from the fields both screens share, then sets the manufacturer key as gsEnte plus the
// typed code, the product kind and the first two characters of the SPED entry.
ColunasProduto colunas(const ValoresDirectSell& v)
{
    ColunasProduto c = Colunas_Dos_Campos(v);
    c.fabricante = mod_Coletor::gsEnte + v.perFabricante.codigo;
    c.acabado = v.optTipo_ProdutoAcabado;
    c.sped = v.cboSPED_Tipo.texto().left(2);
    return c;
}

// A new product's quotation is at the price typed; an existing one's, whose price field is not
// loaded, at its stored replacement cost.
void gravar_fornecedor(const ValoresDirectSell& v, const QString& chave, bool novo)
{
    const QString fornecedor = Chave_Fornecedor(v.perFornecedor);
    Currency preco;
    // Without a filled supplier the price stays default-constructed; Gravar_Fornecedor then only
    // deletes the old rows.
    if (v.perFornecedor.preenchido())
        preco = novo ? Currency::from_text(mod_Coletor::Numero_Texto_SQL(v.txtBuy_Price, 2))
                     : Currency::from_variant(
                         mod_Coletor::Executar_SQL(u"SELECT prod_buy__pric FROM Product WHERE prod_pkey = ?"_s, nullptr,
                                                   mod_Coletor::adOptionUnspecified, { chave })
                             .fields(0));
    Gravar_Fornecedor(chave, fornecedor, v.perFornecedor.preenchido(), preco, v.txtAliquota_IPI, v.txtAliquota_ICMS,
                      v.txtReferencia_Fornecedor);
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
    // An empty CurrentKey marks a new product; KYXSave makes the same test to decide whether to
    // clear the key after an error.
    const bool novo = v.CurrentKey.isEmpty();
    // Opened before the lock and the writes so that all of them belong to this level.
    mod_Coletor::NivelTransacao nivel(u"frm_DirectSell.KYXSave()"_s);
    if (novo) {
        QString codigo;
        if (v.optCode_Automatico) {
            QString descricao;
            QString apelido;
            // The schema name is the last 50 characters of the chosen entry, trimmed.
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
        // One database, by name, gets a fixed family code; every other reads it from the setting.
        const QString familia = mod_Coletor::gsDatabase_Name == u"TIRMALEO"_s
            ? u"01030101"_s
            : mod_Coletor::Ler_Setting(u"PROD_DESCARTAVEL_FAL3"_s);
        // The key drawn inside Inserir_Produto goes back to the caller through chave.
        chave = Inserir_Produto(prefixo_da_chave(), familia, codigo, v.txtBuy_Price, colunas(v));
    } else {
        chave = v.CurrentKey;
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.Edit(u"Product"_s, u"WHERE prod_pkey = ?"_s);
        Colunas_Comuns(rec, colunas(v));
        rec.CreateSQL();
        qint64 alteradas = 0;
        // The key is appended after the record's own parameters because the WHERE placeholder
        // comes last. Zero rows affected means the product was removed meanwhile, and the early
        // return rolls the level back.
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
    // The sale price is logged on every save, new or existing.
    produto.Gerar_Log_Preco_Venda(chave, numero(v.txtSell_Pric), 1, fonte, kMemo);
    Gravar_Fotos(v.imgFoto, chave);
    // Entry 0 of the history list stands for none, and history is written only for new products.
    if (novo && v.cboHistorico.indice > 0)
        Gravar_Historico(v.cboHistorico, v.cboHistorico_Usar, chave);
    gravar_fornecedor(v, chave, novo);
    if (novo && v.perCliente.preenchido())
        gravar_cliente(v, chave);
    // Reached only after every write has returned; any throw above skips the commit.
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
        // Only a new product reaches this case, so the key is empty and the screen stays in insert
        // mode.
        v.CurrentKey.clear();
        tela.Avisar(kCodigoRepetido);
        return false;
    case Resultado::Produto_Ausente:
        // No message here: Salvar_Com_Confirmacao shows its critical notice for any false.
        return false;
    case Resultado::Gravado:
        break;
    }
    // Only a complete save stores the key, which turns later saves into updates.
    v.CurrentKey = chave;
    return true;
}

void cmdClose_Click(ValoresDirectSell& v, TelaDirectSell& tela)
{
    // The lambdas capture by reference and run inside this call.
    Salvar_Com_Confirmacao(
        v.salvar_habilitado, v.Sucess, tela, [&] { return ValuesValidation(v, tela); },
        [&] { return KYXSave(v, tela); });
}

bool cmdCancelar_Click(ValoresDirectSell& v, TelaDirectSell& tela)
{
    if (!tela.Perguntar(u"Confirma desistência?"_s))
        return false;
    // Only Sucess changes; the typed values stay as they are.
    v.Sucess = false;
    return true;
}

} // namespace disposable_products
