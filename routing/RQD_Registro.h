#pragma once

#include <QString>

// The recording of an RQD (quality non-conformance record) with its number, as the RQD screen
// asks for it with what the operator chose. No transaction of its own: the screen brackets
// the record and its disposition.
namespace rqd_registro {

// What the RQD screen hands over: its chosen entries and the properties its caller set.
struct Entradas_RQD
{
    QString sProd_Pkey; // key of the chosen cboProduto entry: the finished product or a component
    double dQtde = 0; // txtQtde
    QString sMotivo; // txtMotivo, as typed
    QString sNcon_Pkey; // key of the chosen cboNaoConformidade entry (the defect)
    QString sArea; // key of the chosen cboArea entry: an arfab_id, or "<TODOS>" / empty for none
    QString Prom_Pkey; // the batch
    QString empl_pkey; // the operator who opens the RQD
    QString Prmd_Pkey; // the open appointment; empty when there is none
    // An RQD on the finished product may take no more than the pending balance of the activity
    // it was opened on (sFlcr_Id, the activity's scan code): the screen checks the balance the
    // terminal showed, the recording checks it again as it stands under the lock.
    bool bProduto_Acabado = false;
    QString sFlcr_Id;
};

// The refusal of a finished-product RQD above the activity's pending balance.
inline const QString kQuantidadeSuperiorPendente
    = QStringLiteral("A quantidade informada é superior à quantidade pendente nesta programação.");

// Inserts the RQD row (and the Lote row of the batch's expected lot when it is missing) and
// hands its new key back through sRQD_Pkey. True when recorded; false, with nothing written and
// the level left undone for the caller to end, when a finished-product RQD is above its
// activity's pending balance (kQuantidadeSuperiorPendente). A database error raises, and so
// do an area entry that carries no id, a quantity no goods can have or below 0 once cut to
// thousandths, and a finished-product RQD whose sFlcr_Id is no activity of its batch, before
// anything is written. A number that another terminal recorded meanwhile is drawn again a few
// times, then raises.
bool Gravar_RQD(const Entradas_RQD& entradas, QString& sRQD_Pkey, bool bOcorrencia);

// The next free RQD number: the server's date as "ddmmyy" followed by the day's counter. It
// first drops this computer's own RQD number reservations.
QString Gerar_Numero_RQD();

} // namespace rqd_registro
