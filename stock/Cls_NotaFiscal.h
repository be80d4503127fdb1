#pragma once

#include <QString>

// The fiscal documents' hook for an electronic fiscal coupon. A coupon is cancelled by the
// fiscal program that issued it, never here: the hook does nothing and answers false, so the
// cancellation that asks stops. No state; a caller makes one per call.
class Cls_NotaFiscal
{
public:
    // sFiou_Pkey: the issued document; bSAT_Cloud: its series' cloud flag. Neither is changed.
    bool Cancelar_CFE_SAT(QString& sFiou_Pkey, bool& bSAT_Cloud);
};
