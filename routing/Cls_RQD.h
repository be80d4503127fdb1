#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The dispositions of an RQD and the kind of disposition an RQD has. The class keeps no
// state: the RQD screen makes one for each confirmation. The caller brackets the RQD and its
// disposition; a disposition that writes several rows joins that bracket with a level of its
// own, so that an error undoes all it wrote before it reaches the caller.
class Cls_RQD
{
public:
    // The scrap of a finished product: one disposition row naming only the RQD.
    void Efetuar_Disposicao_Sucata(QString& sRQD_Pkey);
    // The scrap of a component: the same row; no column of a disposition holds the batch.
    void Efetuar_Disposicao_Sucata_Estoque(QString& sRQD_Pkey, QString& sProm_Pkey);

    // The rework order of a finished product: a new order numbered after the RQD ("RQ" and the
    // number filled to eight), the origin order's dependencies with the RQD quantity, a batch of
    // the whole quantity, the origin batch's sheet renumbered 1, 2, ... without the activities
    // marked to be left out or of rework, the chosen rework activities ahead of it, and the
    // disposition row. An order or a batch that cannot be made raises, and nothing stays. An
    // unknown RQD writes nothing and leaves sRET_Prom_Pkey_Gerado as it was.
    void Efetuar_Disposicao_OP_Retrabalho(QString& sRQD_Pkey, QString& sMoty_Entrada, QString& sMoty_Saida,
                                          QString& sMP_Almx_Pkey, QString& sPA_Almx_Pkey, QString& sWIP_Almx_Pkey,
                                          QString& sClassificacao_OP_Pai, bool& bGerar_Ficha_Circulante,
                                          QStringList& Oper_Pkey_Selecionados, QString& sProm_Lote_Previsto,
                                          QString& sPoty_Pkey, QString& sMemo, QDateTime& dData_Prevista,
                                          QString& sNorma, QString& sRET_Prom_Pkey_Gerado);

    // The rework sequence of a component inside its batch: the chosen activities, by
    // description, as the batch's next sequence between the departure and the return rows, and
    // the disposition row. The number is drawn under the write lock with the rows; with no
    // activity chosen it is handed back and nothing is written. A blank or unknown batch raises.
    void Efetuar_Disposicao_OP_Retrabalho_Sequencia(QString& sRQD_Pkey, QStringList& Oper_Pkey_Selecionados,
                                                    QString& sProd_Pkey_Retrabalhado, QString& sProm_Pkey,
                                                    qint16& iRET_Sequencia, QString& sFlcr_Pkey_Divergente,
                                                    QString& sFlcr_Pkey_Convergente);

    // 1 outgoing fiscal item, 2 production order (rework order or sequence), 3 scrap, 4 stock
    // exit, 5 record of occurrence, 0 none (also an unknown RQD, and a row with only one of
    // the two stock-exit columns). Of several disposition rows, the first by key decides.
    qint32 Pegar_Tipo_Disposicao(const QString& sRQD_Pkey);

private:
    // "[code]-[activity]" of each appointment of the batch, in appointment order.
    QString Listar_Operacoes_Apontadas(const QString& sProm_Pkey);
};
