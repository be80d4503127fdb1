#pragma once

#include "terminal/Contexto.h"

#include <QString>

// The automatic picking after a committed start: the components of the routing-sheet row are
// allocated against the programming's pending lines and moved from the order's raw-material
// warehouse into its work-in-process warehouse.
namespace terminal {

// Walks the components of the row (sFlcr_Pkey) when the operation (sOper_Pkey) picks
// automatically. The caller has checked that the order works with a picking warehouse.
// Each allocation with its transfer is one transaction; a failure rolls the one in progress
// back and raises, ending the picking, while the allocations committed before it stay.
void Picking_Automatico(const Contexto& c);

// Picks one component: the smallest of the quantity the sheet asks, what is still pending on
// the component's allocation line and the physical stock of the raw-material warehouse;
// nothing when any of them is not above 0, or when the quantity asked is none goods can have
// (stock::quantidade_armazenavel), before anything is read.
void Pegar_Qtde_Picking_Pendente(const Contexto& c, const QString& sProd_Pkey, double dQtde);

// The memo both stock movements of a picking carry.
QString memo_picking(const QString& pror_docu_numb, const QString& tcpr_pkey, const QString& tcpr_alia);

} // namespace terminal
