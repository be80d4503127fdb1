#pragma once

#include <QString>

// A formula given to a report run (main report or, with SubReport_Name, a sub-report).
struct Cls_Crystal_Formulas
{
    QString SubReport_Name;
    QString FormulaName;
    QString FormulaValue;
};
