#pragma once

#include "platform/db/Recordset.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// What the dialogs of a new rework sequence read and change: the departure and return
// operations on the batch's main route, and the order of the activities of one sequence.
namespace sequencia_retrabalho {

// A combo entry: "SEQ: s | code | activity", 200 blanks and the row's key.
struct Operacao
{
    QString texto;
    QString flcr_pkey;
};

// The batch's main-route rows, in route order (position, not the activity code's text).
QList<Operacao> Listar_Partidas(const QString& sProm_Pkey);

// The main-route rows at or after the departure's position; none for an unknown departure.
QList<Operacao> Listar_Retornos(const QString& sProm_Pkey, const QString& sFlcr_Pkey_Divergente);

// The sequence's rows for the reorder grid: SEQ, Atividade, flcr_pkey, flcr_order, by position.
platform::db::Recordset Listar_Sequencia(const QString& sProm_Pkey, qint16 iSequencia);

// Swaps the row with its neighbour one position down (+1) or up (-1) within the batch's
// sequence, codes following the positions, in one level of the shared transaction; the
// neighbour is read inside it under the write lock. False with nothing changed when the row or
// the neighbour is not there.
bool Mover_Atividade(const QString& sProm_Pkey, qint16 iSequencia, const QString& sFlcr_Pkey, int iSentido);

} // namespace sequencia_retrabalho
