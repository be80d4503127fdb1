#pragma once

#include <QString>

// Kinds of group total; the sum, shown as "SOMA", is the only one.
enum SubTotalType : qint32 {
    SubTotalSoma = 1,
};

// One group total registered with Cls_CodeJock: the column (by item index) to total, its
// caption when it was registered, the pattern the total is shown with and the kind of total.
struct Cls_CodeJock_Grp_SubTotal
{
    qint16 ColumnIndex = 0;
    QString ColumnName;
    QString SubTotal_Format;
    qint32 SubTotal_Type = SubTotalSoma;
};
