#pragma once

// What an owner of goods — a received item or a programming — still has in one warehouse, lot
// by lot and outside lots, in whole thousandths. The ledger rows, the lot shares and the
// release history each know the goods by owner in their own way; this is the one reading of
// them that every release's bound and every reversal's check asks, so that no writer can fool
// one of them by filling a record another does not read.

#include <QString>
#include <QtGlobal>
#include <vector>

namespace stock {

struct DonoDaMercadoria
{
    enum class Tipo { Item, Programacao };
    Tipo tipo = Tipo::Item;
    QString chave;
};

// One lot an owner has shares of in the warehouse: `termo`, what of it is the owner's there (a
// programming: the smaller of the lot's balance there less what received items still hold of it
// there, and its own net shares of it there; an item: its own net shares there), never below 0;
// `saldo`, the lot's balance there by all its shares.
struct LoteDoDono
{
    QString numero;
    qint64 termo = 0;
    qint64 saldo = 0;
};

struct MedidaDoDono
{
    std::vector<LoteDoDono> lotes; // in lot order
    // Its ledger rows there less what its lot shares there account for, never below 0.
    qint64 fora_de_lotes = 0;

    qint64 total() const;
    qint64 do_lote(const QString& numero) const;
    // The lots where it still has goods, as "lot (quantity), ...", for a log line.
    QString lotes_com_mercadoria() const;
};

// Read under the server's lock hints, inside the caller's level.
MedidaDoDono medida_do_dono(const DonoDaMercadoria& dono, const QString& produto, const QString& almoxarifado);

// What of the warehouse's stock lies outside lots and is nobody's: its physical stock, less
// what its lots hold there, less what every owner still has there outside lots. Read as above.
qint64 livre_de_dono_fora_de_lotes(const QString& produto, const QString& almoxarifado);

} // namespace stock
