#pragma once

#include <QString>

// One placeholder of a price formula and the value that takes its place.
class Cls_Dicionario
{
public:
    QString Texto;
    double Valor = 0;
};
