/*
 * Seeds a small test plant into a testsupport::SharedDatabase and adds orders, component items and
 * schedules to it through SQL text built with QString::arg. Call plantar first: ordem refers to
 * the PA01 product, the MP and WIP warehouses and the SAI/ENT movement types that plantar writes.
 * item and programacao then point at an order key that ordem has written. The shared string
 * constants let each test file's assertions name the same rows these helpers insert.
 */
#pragma once

// A small plant for the production-order tests: a finished product with two components,
// raw-material, work-in-process and a third warehouse, exit and entry types that do and do
// not move stock, on a fresh embedded database.

#include "core/mod_Coletor.h"
#include "tests/support/TestDatabase.h"

#include <QString>

namespace producao_teste {

using namespace Qt::Literals::StringLiterals;

// Product keys, identical to the literals plantar inserts into Product; ordem writes PA01
// literally instead of going through PA.
inline const QString PA = u"PA01"_s;
inline const QString C1 = u"C1"_s;
inline const QString C2 = u"C2"_s;

// Warehouse keys as plantar inserts them; ordem never uses X3, so a reservation there falls
// outside both the raw-material and work-in-process warehouses of an order.
inline const QString MP = u"MP"_s;
inline const QString WIP = u"WIP"_s;
inline const QString X3 = u"X3"_s;

// Braced GUID keys for orders, component items and schedules, written in this form into the key
// columns by the helpers below.
inline const QString OP1 = u"{0B000000-0000-4000-8000-000000000001}"_s;
inline const QString OP2 = u"{0B000000-0000-4000-8000-000000000002}"_s;
inline const QString OP3 = u"{0B000000-0000-4000-8000-000000000003}"_s;
inline const QString IT1 = u"{90000000-0000-4000-8000-000000000001}"_s;
inline const QString IT2 = u"{90000000-0000-4000-8000-000000000002}"_s;
inline const QString IT3 = u"{90000000-0000-4000-8000-000000000003}"_s;
inline const QString PROM1 = u"{A0000000-0000-4000-8000-000000000001}"_s;
inline const QString PROM2 = u"{A0000000-0000-4000-8000-000000000002}"_s;

// Each movement type pairs an S or E direction with moty_movi_esto; the 0 variants let a test
// switch an order to a type that does not move stock.
inline void plantar(testsupport::SharedDatabase& db)
{
    db.exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES "
            u"('PA01', 'PRODUTO', '01000001', 0), ('C1', 'CHAPA', '01000001', 0), ('C2', 'PARAFUSO', '01000001', 0)"_s);
    db.exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MATERIA PRIMA'), "
            u"('WIP', 'PROCESSO'), ('X3', 'OUTRO')"_s);
    db.exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES "
            u"('SAI', 'SAIDA', 'S', 1), ('SAINM', 'SAIDA SEM ESTOQUE', 'S', 0), ('ENT', 'ENTRADA', 'E', 1), "
            u"('ENTNM', 'ENTRADA SEM ESTOQUE', 'E', 0)"_s);
}

// An order of the finished product with its warehouses and movement types.
inline void ordem(testsupport::SharedDatabase& db, int id, const QString& chave, double qtde,
                  const QString& saida = u"SAI"_s, const QString& entrada = u"ENT"_s)
{
    // pror_docu_numb is the id zero-padded to ten digits, so id 1 gives 0000000001; the
    // registration date is fixed so that values derived from it are reproducible; the two-argument
    // arg fills %5 and %6 with the exit and entry types.
    db.exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
            u"pror_mp_almx_fkey, pror_wip_almx_fkey, pror_pa_almx_fkey, pror_saida_moty_fkey, "
            u"pror_entrada_moty_fkey, pror_regi_date) VALUES (%1, '%2', '%3', 'PA01', %4, 'MP', 'WIP', 'PA', "
            u"'%5', '%6', '2026-03-10 08:00:00')"_s.arg(id)
                .arg(chave)
                .arg(id, 10, 10, QChar(u'0'))
                .arg(qtde)
                .arg(saida, entrada));
}

// The structure, requested and cost quantities go into the SQL unquoted, written by arg(double);
// requested and cost default to 0.
inline void item(testsupport::SharedDatabase& db, const QString& chave, const QString& ordem, const QString& produto,
                 double estrutura, double requisitado = 0, double custo = 0)
{
    db.exec(u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
            u"poit_qty_estrutura, poit_qty_requisitado, poit_custo_unitario) VALUES ('%1', '%2', '%3', %4, %5, %6)"_s
                .arg(chave, ordem, produto)
                .arg(estrutura)
                .arg(requisitado)
                .arg(custo));
}

// qtde, produzido and desvio go into prom_qty, prom_qty_produzido and prom_qty_desvio; tests set
// other schedule columns, such as the packing-list ones, with their own UPDATE.
inline void programacao(testsupport::SharedDatabase& db, int id, const QString& chave, const QString& ordem,
                        double qtde, double produzido = 0, double desvio = 0)
{
    db.exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
            u"prom_qty_produzido, prom_qty_desvio) VALUES (%1, '%2', '%3', %4, %5, %6)"_s.arg(id)
                .arg(chave, ordem)
                .arg(qtde)
                .arg(produzido)
                .arg(desvio));
}

} // namespace producao_teste
