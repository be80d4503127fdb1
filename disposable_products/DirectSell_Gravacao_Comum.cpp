/*
 * Writes the parts of a disposable product that the plain screen and its made-to-order variant
 * share, each inside a transaction level opened by the caller. Colunas_Comuns fills a Cls_Record
 * with the columns common to insert and update. Inserir_Produto adds the insert-only columns under
 * a freshly drawn key and retries on a duplicate key. Gravar_Fotos, Gravar_Historico and
 * Gravar_Fornecedor then write under that key. Salvar_Com_Confirmacao guards the whole save with
 * validation, a question and the enabled flag.
 */
#include "disposable_products/DirectSell_Gravacao_Comum.h"

#include "core/Currency.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Arquivos.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "products/Cls_Product_Quotation.h"
#include "products/product_key.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace disposable_products::gravacao {

namespace {

// A QString-typed QVariant holding a default QString, written to a CST column when no code
// applies.
const QVariant kNulo { QMetaType::fromType<QString>() };
// Insert-only Currency columns, each started at zero for a new product.
const char* const kColunasInsercao[]
    = { "prod_list_pric", "prod_list_disc", "prod_avge_buy__pric", "prod_gain_perc", "prod_disc",     "prod_min__qty",
        "prod_max__qty",  "prod_actu_qty",  "prod_acum_qty",       "prod_acum_buy",  "prod_acum_sell" };

QVariant codigo_ou_nulo(const Lista* lista, int primeiro)
{
    // Gives the selected entry's first two characters, or kNulo when the list is absent, nothing
    // is selected or the index is below primeiro. For example, with primeiro 1, entry 0 gives
    // kNulo and entry 3 gives its first two characters.
    return lista && lista->selecionado() && lista->indice >= primeiro ? QVariant(lista->texto().left(2)) : kNulo;
}

} // namespace

double numero(const QString& texto)
{
    return mod_Coletor::Numero_Texto_SQL(texto, 2).toDouble();
}

void moeda(Cls_Record& rec, const char* coluna, const QString& texto)
{
    rec.Fd(QString::fromLatin1(coluna), texto, Fd_Currency);
}

void Colunas_Comuns(Cls_Record& rec, const ColunasProduto& c)
{
    // Trimmed once, the same text feeds the description and the alias, which gets core::cortar of
    // it at 80.
    const QString descricao = c.descricao.trimmed();
    moeda(rec, "prod_sell_price", c.preco_venda);
    rec.Fd(u"prod_fact_fkey"_s, c.fabricante, Fd_Text);
    rec.Fd(u"prod_desc"_s, descricao, Fd_Text);
    rec.Fd(u"prod_desc_tecn"_s, c.descricao_tecnica.trimmed(), Fd_Text);
    rec.Fd(u"prod_alia"_s, core::cortar(descricao, 80), Fd_Text);
    // Raw fields go into the SQL as written, so GETDATE() is evaluated by the server.
    rec.Fd(u"prod_upda_date"_s, u"GETDATE()"_s, Fd_Raw);
    rec.Fd(u"prod_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(u"prod_unit"_s, c.unidade, Fd_Text);
    moeda(rec, "prod_defa_tax1", c.icms);
    moeda(rec, "prod_defa_tax2", c.ipi);
    moeda(rec, "prod_defa_tax3", c.iss);
    moeda(rec, "prod_defa_tax1_base", c.base_icms);
    // A service (acabado false) writes fixed values in place of the screen's: "0", "41" and
    // "00000000", and it is flagged as a service, not as finished.
    rec.Fd(u"prod_trib_situ_a"_s, c.acabado ? c.trib_a : u"0"_s, Fd_Text);
    rec.Fd(u"prod_trib_situ"_s, c.acabado ? c.trib_b : u"41"_s, Fd_Text);
    rec.Fd(u"prod_fisc_clas"_s, c.acabado ? c.ncm : u"00000000"_s, Fd_Text);
    rec.Fd(u"prod_service"_s, !c.acabado, Fd_Boolean);
    rec.Fd(u"prod_acabado"_s, c.acabado, Fd_Boolean);
    moeda(rec, "prod_aliquota_pis", c.pis);
    moeda(rec, "prod_aliquota_cofins", c.cofins);
    // PIS and COFINS accept any selected entry, index 0 included.
    rec.Fd(u"prod_cstp_fkey"_s, codigo_ou_nulo(c.cst_pis, 0), Fd_Text);
    rec.Fd(u"prod_cstc_fkey"_s, codigo_ou_nulo(c.cst_cofins, 0), Fd_Text);
    // The first entry of the IPI list is "not subject to IPI".
    rec.Fd(u"prod_csti_fkey"_s, codigo_ou_nulo(c.cst_ipi, 1), Fd_Text);
    rec.Fd(u"prod_spti_fkey"_s, c.sped, Fd_Text);
    rec.Fd(u"prod_dimensoes"_s, c.dimensoes, Fd_Text);
    // The variant's hooks run at fixed points: one right after the dimensions and one after the
    // designer, so its columns keep the statement's order.
    if (c.apos_dimensoes)
        c.apos_dimensoes(rec);
    rec.Fd(u"prod_acabamento"_s, c.acabamento, Fd_Text);
    rec.Fd(u"prod_designer"_s, c.designer, Fd_Text);
    if (c.ao_fim)
        c.ao_fim(rec);
}

QString Inserir_Produto(const QString& prefixo, const QString& familia, const QString& codigo, const QString& custo,
                        const ColunasProduto& c)
{
    // One shared connection is used to draw the key on every attempt.
    auto& conexao = mod_Coletor::conexao_compartilhada(u"Inserir_Produto"_s);
    // The catch bounds the loop: attempts 1 and 2 may loop again on a duplicate key, and attempt 3
    // rethrows, so there are at most three inserts.
    for (int tentativa = 1;; ++tentativa) {
        // A fresh key is drawn on each attempt, so a retry after a duplicate uses the next key.
        const QString chave = products::next_product_key(conexao, prefixo);
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Product"_s);
        rec.Fd(u"prod_pkey"_s, chave, Fd_Text);
        // A raw field: the database function computes the short code within the insert itself.
        rec.Fd(u"prod_codigo_resumido"_s, u"dbo.Fc_KYX_GetProd_Codigo_Resumido()"_s, Fd_Raw);
        rec.Fd(u"prod_bar__code"_s, codigo, Fd_Text);
        rec.Fd(u"prod_fal3_fkey"_s, familia, Fd_Text);
        rec.Fd(u"prod_ente"_s, mod_Coletor::gsEnte, Fd_Text);
        rec.Fd(u"prod_code"_s, u"0000"_s, Fd_Text);
        rec.Fd(u"prod_regi_date"_s, u"GETDATE()"_s, Fd_Raw);
        for (const char* coluna : kColunasInsercao)
            rec.Fd(QString::fromLatin1(coluna), 0, Fd_Currency);
        // The IPI and ISS bases start at 100; the ICMS base comes from the screen through
        // Colunas_Comuns.
        rec.Fd(u"prod_defa_tax2_base"_s, 100, Fd_Currency);
        rec.Fd(u"prod_defa_tax3_base"_s, 100, Fd_Currency);
        rec.Fd(u"prod_type"_s, u"2"_s, Fd_Text);
        moeda(rec, "prod_buy__pric", custo);
        // The common columns come after the insert-only ones, so the hooks' columns follow them
        // too.
        Colunas_Comuns(rec, c);
        rec.CreateSQL();
        try {
            mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
            return chave;
        } catch (const platform::Error& e) {
            // Rethrows at once on an embedded connection, on the third attempt or for any error
            // other than a duplicate key. For example, a duplicate on attempt 2 loops to attempt 3
            // with a new key.
            if (conexao.is_embedded() || tentativa >= 3 || !platform::is_duplicate_key(e))
                throw;
        }
    }
}

void Gravar_Fotos(const Foto (&fotos)[2], const QString& chave)
{
    auto& conexao = mod_Coletor::conexao_compartilhada(u"Gravar_Fotos"_s);
    // Index 0 is the small picture, index 1 the large one.
    const QString colunas[2] = { u"prod_picture_small"_s, u"prod_picture_large"_s };
    for (int i = 0; i < 2; ++i) {
        const QString& tag = fotos[i].tag;
        // kTagExcluir empties the column; an empty tag, or one naming no existing file, leaves the
        // column unchanged.
        if (tag == kTagExcluir)
            mod_Coletor::Executar_SQL(u"UPDATE Product SET "_s + colunas[i] + u" = NULL WHERE prod_pkey = ?"_s, nullptr,
                                      mod_Coletor::adExecuteNoRecords, { chave });
        else if (!tag.isEmpty() && QFileInfo(tag).isFile()
                 && !mod_Coletor::Gravar_Arquivo_Em_Campo(
                     conexao, u"SELECT "_s + colunas[i] + u" FROM Product WHERE prod_pkey = ?"_s, colunas[i], tag,
                     { chave }))
            // A picture chosen but not stored is no saved product: the caller's level rolls back.
            throw platform::Error(0, u"Gravar_Fotos"_s,
                                  u"Não foi possível ler a imagem \"%1\"; o produto não foi gravado."_s.arg(tag));
    }
}

void Gravar_Historico(const Lista& historico, const Lista& usar, const QString& chave)
{
    QString uso;
    // Indexes 0, 1 and 2 map to S, D and F; any later entry writes the first two characters of its
    // text.
    switch (usar.indice) {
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
        uso = usar.texto().left(2);
    }
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Product_Historicos_Fiscais"_s);
    rec.Fd(u"prhi_prod_fkey"_s, chave, Fd_Text);
    // The history id is the last ten characters of the entry's text, trimmed and written as an
    // integer.
    rec.Fd(u"prhi_hifs_id"_s, historico.texto().right(10).trimmed(), Fd_Integer);
    rec.Fd(u"prhi_uso"_s, uso, Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

void Save_Distributor_Product(const QString& sDist_Pkey, const QString& sProd_Pkey, const QString& sReferencia,
                              const QString& sDescricao)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Distributor_Product"_s);
    rec.Fd(u"disp_prod_fkey"_s, sProd_Pkey, Fd_Text);
    rec.Fd(u"disp_dist_fkey"_s, sDist_Pkey, Fd_Text);
    rec.Fd(u"disp_refe"_s, core::cortar(sReferencia, 20), Fd_Text);
    // A null description is written as an empty string instead.
    rec.Fd(u"disp_prod_desc"_s, sDescricao.isNull() ? QString(u""_s) : sDescricao, Fd_Text);
    rec.Fd(u"disp_expo_date"_s, u"NULL"_s, Fd_Raw);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

QString Chave_Fornecedor(const CampoCodigoDescricao& fornecedor)
{
    // The key is used only for a filled supplier whose code is empty and whose key is known, as
    // for the zero-code supplier. Otherwise the result is gsEnte followed by the code, e.g. gsEnte
    // plus "0012".
    if (fornecedor.preenchido() && fornecedor.codigo.isEmpty() && !fornecedor.chave.isEmpty())
        return fornecedor.chave;
    return mod_Coletor::gsEnte + fornecedor.codigo;
}

void Gravar_Fornecedor(const QString& chave, const QString& fornecedor, bool encontrado, const Currency& preco,
                       const QString& ipi, const QString& icms, const QString& referencia)
{
    // Both deletes run even for a supplier not found, clearing any rows stored under that key.
    mod_Coletor::Executar_SQL(u"DELETE FROM Product_Quotation WHERE proq_prod_fkey = ? AND proq_dist_fkey = ?"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { chave, fornecedor });
    mod_Coletor::Executar_SQL(u"DELETE FROM Distributor_Product WHERE disp_prod_fkey = ? AND disp_dist_fkey = ?"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { chave, fornecedor });
    if (!encontrado)
        return;
    Cls_Product_Quotation cotacao;
    // The quotation is dated by the server's clock; the unit and net prices are equal and delivery
    // is zero days.
    cotacao.setData_Cotacao(mod_Coletor::Data_Hora_Servidor());
    cotacao.setProd_Pkey(chave);
    cotacao.setDist_Pkey(fornecedor);
    cotacao.setPreco_Unitario(preco);
    cotacao.setPreco_NET(preco);
    cotacao.setPerc_IPI(numero(ipi));
    cotacao.setPerc_ICMS(numero(icms));
    cotacao.setEntrega_Dias(0);
    cotacao.setPreferencial(true);
    QString cotacao_chave;
    cotacao.Save(cotacao_chave);
    // A blank or whitespace-only reference writes no link; the link's description is passed as a
    // null string, which is written as empty.
    if (!referencia.trimmed().isEmpty())
        Save_Distributor_Product(fornecedor, chave, referencia, {});
}

void Salvar_Com_Confirmacao(bool& salvar_habilitado, bool& Sucess, TelaDirectSell& tela,
                            const std::function<bool()>& validar, const std::function<bool()>& gravar)
{
    // Enter in a price field runs this too: a save the screen has disabled stays refused.
    if (!salvar_habilitado)
        return;
    // Validation runs before the button is disabled, so a failed check leaves the button enabled.
    if (!validar())
        return;
    // Disabled before the question, so a second Enter cannot start another save while the box is
    // open.
    salvar_habilitado = false;
    // No and Cancel both enable the button again and return.
    if (tela.Perguntar_Sim_Nao_Cancelar(u"Confirma a gravação dos dados?"_s) != TelaDirectSell::Resposta::Sim) {
        salvar_habilitado = true;
        return;
    }
    // On success the button stays disabled, and Sucess lets the screen close.
    if (gravar()) {
        Sucess = true;
        return;
    }
    tela.Avisar_Critico(u"Registro não atualizado!"_s);
    salvar_habilitado = true;
}

} // namespace disposable_products::gravacao
