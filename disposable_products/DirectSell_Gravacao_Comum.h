#pragma once

#include "core/Cls_Record.h"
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

// Inserts the new row under the next key of the prefix, read just before it inside the level,
// and returns that key. On the server a key taken all the same by a row written outside this
// program is drawn again, a few times at most.
QString Inserir_Produto(const QString& prefixo, const QString& familia, const QString& codigo, const QString& custo,
                        const ColunasProduto& c);

// The pictures whose tags ask for it: a file chosen replaces the column with its bytes, bound on
// the shared connection; a picture removed ("EXCLUIR") empties the column.
void Gravar_Fotos(const Foto (&fotos)[2], const QString& chave);

// The fiscal history chosen (not its first entry, which stands for none) and where it applies.
void Gravar_Historico(const Lista& historico, const Lista& usar, const QString& chave);

// The supplier link: product, supplier, the first 20 characters of the reference, the text
// given as the supplier's description, no export date.
void Save_Distributor_Product(const QString& sDist_Pkey, const QString& sProd_Pkey, const QString& sReferencia,
                              const QString& sDescricao);

// The supplier's quotation and link replace the ones stored for the product: both are deleted
// for that supplier key, then, for a supplier found, a preferred quotation at the price and, with
// a reference, a link are written.
void Gravar_Fornecedor(const QString& chave, const QString& fornecedor, bool encontrado, const Currency& preco,
                       const QString& ipi, const QString& icms, const QString& referencia);

} // namespace disposable_products::gravacao
