#pragma once

#include <QString>

// What is still to be made on an activity of a batch's routing sheet: the batch's programmed
// quantity, less what was pointed on the activity's scan code, less the batch's units in
// non-conformance. Read by the terminal when an activity is scanned and again, under the lock,
// by every write that this balance limits (a conclusion, an RQD on the finished product).
namespace saldo_atividade {

// The programming's quantity (0 when it is gone), read under an update and range lock held to
// the end of the caller's transaction. The first of the balance's reads that a write makes:
// programming, then its appointments, then its RQDs, the order a deletion of the programming
// takes too.
double quantidade_programada(const QString& prom_pkey);

// Units pointed on a scan code by every operator, open and concluded appointments alike. With
// travar, read under the server's update and range locks, held to the end of the caller's
// transaction.
double quantidade_concluida(const QString& flcr_id, bool travar = false);

// Units in non-conformance that count against a programming: the RQD of the programming and
// of the order's own product, occurrence records left out. With travar, read as
// quantidade_concluida reads.
double saldo_rqd(const QString& prom_pkey, const QString& prod_pai_pkey, bool travar = false);

// The activity's pending balance in thousandths, each part read under the lock in the order
// above: for a write inside its transaction that this balance limits.
double pendente_travado(const QString& prom_pkey, const QString& prod_pai_pkey, const QString& flcr_id);

// The same, the programming's quantity already read under the lock (quantidade_programada) by a
// write that locks something of its own before the rest.
double pendente_travado(double programada, const QString& prom_pkey, const QString& prod_pai_pkey,
                        const QString& flcr_id);

} // namespace saldo_atividade
