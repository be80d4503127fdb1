#pragma once

#include <QString>
#include <QtGlobal>

// The dispositions of an RQD and the kind of disposition an RQD has. The class keeps no
// state: the RQD screen makes one for each confirmation. Nothing here opens a transaction;
// the caller brackets the RQD and its disposition, and database errors reach it unchanged.
class Cls_RQD
{
public:
    // The scrap of a finished product: one disposition row naming only the RQD.
    void Efetuar_Disposicao_Sucata(QString& sRQD_Pkey);
    // The scrap of a component: the same row; no column of a disposition holds the batch.
    void Efetuar_Disposicao_Sucata_Estoque(QString& sRQD_Pkey, QString& sProm_Pkey);

    // 1 outgoing fiscal item, 2 production order (rework order or sequence), 3 scrap, 4 stock
    // exit, 5 record of occurrence, 0 none (also an unknown RQD, and a row with only one of
    // the two stock-exit columns). Of several disposition rows, the first by key decides.
    qint32 Pegar_Tipo_Disposicao(const QString& sRQD_Pkey);
};
