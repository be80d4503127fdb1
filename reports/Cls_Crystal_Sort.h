#pragma once

#include <QString>

// A sort field given to a report run: the field's name, the engine's direction (0 ascending,
// 1 descending) and how many times it is added.
struct Cls_Crystal_Sort
{
    QString FieldName;
    qint32 Order = 0;
    qint16 Times = 1;
};
