#pragma once

#include <QString>

// The part of one customer's routing-sheet attributes that an order's deletion needs: the
// order engine removes them without reaching up to the routing sheets, which build on it.
namespace mod_Specific_Production_Customer {

// Whether this database has that customer's two tables. Asked once per connection; elsewhere
// any statement on them would fail, and on the server a failed statement can doom the caller's
// transaction.
bool tabelas_do_cliente();

// Removes the order's attribute row; on any other database nothing runs.
void Excluir_Atributos_QX(const QString& sPror_Pkey);

} // namespace mod_Specific_Production_Customer
