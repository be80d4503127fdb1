#pragma once

#include <QString>

// One footer total registered with Cls_CodeJock: the column (by item index) to total, the
// pattern the total is shown with (empty for none) and a fixed text shown instead of a sum
// (empty for a sum).
struct Cls_CodeJock_Rpt_SubTotal
{
    qint16 Coluna = 0;
    QString Formato;
    QString CustomValue;
};
