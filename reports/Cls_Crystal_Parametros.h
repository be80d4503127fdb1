#pragma once

#include <QString>
#include <QVariant>

// A parameter given to a report run; the value holds the text given.
struct Cls_Crystal_Parametros
{
    QString ParameterName;
    QVariant ParameterValue;
};
