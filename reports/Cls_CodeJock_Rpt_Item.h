#pragma once

#include <QString>
#include <QVariant>

// One item given to Cls_CodeJock_Report: the grid column it belongs to (by item index), its
// value and the text the grid shows for it.
struct Cls_CodeJock_Rpt_Item
{
    qint16 Coluna = 0;
    QVariant Valor;
    QString Caption;
};
