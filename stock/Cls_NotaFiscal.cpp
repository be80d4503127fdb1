/*
 * Answers false and leaves both arguments untouched.
 */
#include "stock/Cls_NotaFiscal.h"

bool Cls_NotaFiscal::Cancelar_CFE_SAT(QString& sFiou_Pkey, bool& bSAT_Cloud)
{
    Q_UNUSED(sFiou_Pkey);
    Q_UNUSED(bSAT_Cloud);
    return false;
}
