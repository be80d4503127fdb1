#pragma once

#include "core/Cls_Record.h"
#include "disposable_products/DirectSell_Tela.h"
#include "disposable_products/DirectSell_Valores.h"

#include <QString>
#include <functional>

class Currency;

// What the disposable-product screen and its made-to-order variant write alike: the Product
// columns both send, a new row under a drawn key, the pictures, the fiscal history and the
// supplier's quotation and reference. Each runs inside the caller's level.
namespace disposable_products::gravacao {

// A numeric field's value handed to another component: two decimals, further ones cut.
double numero(const QString& texto);

// A numeric field's value in a row: the record writes it with three decimals.
void moeda(Cls_Record& rec, const char* coluna, const QString& texto);

// The Product columns written on insert and on update alike, in the statement's order. The
// variant adds its own after the dimensions and at the end.
struct ColunasProduto
{
    QString preco_venda;
    QString fabricante; // prod_fact_fkey as written
    QString descricao;
    QString descricao_tecnica;
    QString unidade;
    QString icms, ipi, iss, base_icms;
    bool acabado = true;
    QString trib_a, trib_b, ncm; // the finished product's values; a service's are fixed
    QString pis, cofins;
    const Lista* cst_pis = nullptr;
    const Lista* cst_cofins = nullptr;
    const Lista* cst_ipi = nullptr;
    QString sped;
    QString dimensoes, acabamento, designer;
    std::function<void(Cls_Record&)> apos_dimensoes;
    std::function<void(Cls_Record&)> ao_fim;
};
void Colunas_Comuns(Cls_Record& rec, const ColunasProduto& c);

// The columns from the fields both screens name alike (a finished product's values); each
// screen then sets what it writes otherwise.
template <class Valores> ColunasProduto Colunas_Dos_Campos(const Valores& v)
{
    ColunasProduto c;
    c.preco_venda = v.txtSell_Pric;
    c.descricao = v.txtDesc_Prod;
    c.descricao_tecnica = v.txtDescricaoTecnica;
    c.unidade = v.cboUnidade.texto().left(2);
    c.icms = v.txtAliquota_ICMS;
    c.ipi = v.txtAliquota_IPI;
    c.iss = v.txtTax3_Rate;
    c.base_icms = v.txtBase_ICMS;
    c.trib_a = v.cboSituacao_Trib_A.texto().left(1);
    c.trib_b = v.cboSituacao_Trib_B.texto().left(2);
    c.ncm = v.mskClass_Fiscal;
    c.pis = v.txtAliquota_PIS;
    c.cofins = v.txtAliquota_COFINS;
    c.cst_pis = &v.cboCST_PIS;
    c.cst_cofins = &v.cboCST_COFINS;
    c.cst_ipi = &v.cboCST_IPI;
    c.dimensoes = v.txtDimensoes;
    c.acabamento = v.txtAcabamento;
    c.designer = v.cboDesigner;
    return c;
}

// Inserts the new row under the next key of the prefix, read just before it inside the level,
// and returns that key. On the server a key taken all the same by a row written outside this
// program is drawn again, a few times at most.
QString Inserir_Produto(const QString& prefixo, const QString& familia, const QString& codigo, const QString& custo,
                        const ColunasProduto& c);

// The pictures whose tags ask for it: a file chosen replaces the column with its bytes, bound on
// the shared connection; a picture removed ("EXCLUIR") empties the column. A chosen file that
// cannot be stored raises, so the caller's level is rolled back.
void Gravar_Fotos(const Foto (&fotos)[2], const QString& chave);

// The fiscal history chosen (not its first entry, which stands for none) and where it applies.
void Gravar_Historico(const Lista& historico, const Lista& usar, const QString& chave);

// The supplier link: product, supplier, the first 20 characters of the reference, the text
// given as the supplier's description, no export date.
void Save_Distributor_Product(const QString& sDist_Pkey, const QString& sProd_Pkey, const QString& sReferencia,
                              const QString& sDescricao);

// The supplier key of the screen's supplier field. The supplier of code zero shows no code: its
// rows go under the key its lookup returned, never under the company code alone.
QString Chave_Fornecedor(const CampoCodigoDescricao& fornecedor);

// The supplier's quotation and link replace the ones stored for the product: both are deleted
// for that supplier key, then, for a supplier found, a preferred quotation at the price and, with
// a reference, a link are written.
void Gravar_Fornecedor(const QString& chave, const QString& fornecedor, bool encontrado, const Currency& preco,
                       const QString& ipi, const QString& icms, const QString& referencia);

// The save button: refused while disabled; the checks, the confirmation, the save; Sucess when
// the product was written (the screen then closes), "Registro não atualizado!" when not. The
// button stays disabled after a save and is enabled again otherwise.
void Salvar_Com_Confirmacao(bool& salvar_habilitado, bool& Sucess, TelaDirectSell& tela,
                            const std::function<bool()>& validar, const std::function<bool()>& gravar);

} // namespace disposable_products::gravacao
