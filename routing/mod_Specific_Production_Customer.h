#pragma once

#include "production/Atributos_QX.h"

#include <QList>
#include <QString>

class Cls_Record;

// The technical attributes, customer and sales order that one customer keeps beside the
// routing sheet of each production order, and the welding procedure (EPS) of its welding
// activities. They live in that customer's own tables; on any other database the three
// operations do nothing and run nothing that could fail. Their removal with an order,
// Excluir_Atributos_QX, lives with the order engine (production/Atributos_QX.h, included here).
namespace mod_Specific_Production_Customer {

// The routing-sheet editor's fields that show the order's customer, state and sales order.
class Tela_Atributos_QX
{
public:
    virtual ~Tela_Atributos_QX() = default;
    virtual void ttxtCliente(const QString& sTexto) = 0;
    virtual void txtUF(const QString& sTexto) = 0;
    virtual void ttxtPedidoVenda(const QString& sTexto) = 0;
};

// An attribute definition whose value's name goes into a column of the order's attribute row;
// where coluna_padv is set, the value's own key goes there too.
struct Atributo_QX
{
    QString patd_pkey; // upper-case hexadecimal in braces
    QString coluna;
    QString coluna_padv;
};

// The definitions that fill the attribute row; any other definition is ignored.
const QList<Atributo_QX>& Mapa_Atributos_QX();

// Creates or refreshes the order's attribute row and shows its customer, state and sales
// order on the screen. The customer and sales data are those of the first load; the
// attributes follow the product's bill of materials at every load; empty columns read "-".
void Atualizar_Atributos_QX(const QString& sPror_Pkey, Tela_Atributos_QX& tela);

// Adds flcr_custom_1 to the routing-sheet row the caller is building (AddNew of
// Process_Flow_Report): the EPS of the order's body and liner materials for a welding
// activity (its description begins with "SOLDA"), NULL otherwise. An order without an
// attribute row leaves the column out. Neither builds nor runs the statement.
void Atribuir_EPS_Solda(Cls_Record& registro, const QString& sOper_Desc, const QString& sPror_Pkey);

} // namespace mod_Specific_Production_Customer
