#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// What the routing-sheet editor reads to show a batch's sheet: the order's product, the
// products that have a route, the sheet's rows and the products of its filter. Plain rows, so
// the rules and the screen can be tested apart.
namespace ficha_circulante {

// The order's own product (pror_prod_fkey); empty when the order is not found.
QString Produto_Da_Ordem(const QString& sPror_Pkey);

struct Produto_Com_Roteiro
{
    QString prfl_child_prod_fkey; // trimmed
    QString prod_desc;
};

// The order's component products and its own product, each when it has a route, by description.
std::vector<Produto_Com_Roteiro> Produtos_Com_Roteiro(const QString& sPror_Pkey);

struct Linha_Ficha
{
    QString flcr_pkey;
    QString flcr_oper_fkey;
    QString flcr_ouqu_fkey;
    QString prod_desc;
    QString flcr_oper_code;
    QString oper_desc;
    QString ouqu_desc;
    QString ouqu_memo;
    double flcr_tempo_padrao = 0; // cut to two decimals, as the sheet shows it
    QString flcr_id;
    QString flcr_prfl_fkey;
    bool oper_bloqueio = false; // shown in bold red
    qint16 flcr_order = 0;
};

// The batch's sheet by position, every sequence mixed in; with a product key, only that
// product's rows. A row whose operation, equipment or product is missing is left out.
std::vector<Linha_Ficha> Carregar_Ficha(const QString& sProm_Pkey, const QString& sProd_Pkey = {});

struct Produto_Da_Ficha
{
    QString flcr_prod_fkey;
    QString prod_desc;
};

// The products present in the batch's sheet, by description: the entries of the sheet filter.
std::vector<Produto_Da_Ficha> Carregar_Filtro_Ficha(const QString& sProm_Pkey);

// The filter's first entry, which shows the whole sheet.
inline const QString FICHA_COMPLETA = QStringLiteral("<EXIBIR FICHA CIRCULANTE COMPLETA>");

// A filter entry: the trimmed description, 200 blanks and the product key.
QString Texto_Item_Filtro(const Produto_Da_Ficha& produto);
// The product key of a filter entry: its last 50 characters, trimmed.
QString Chave_Item_Filtro(const QString& sTexto);

} // namespace ficha_circulante
