/*
 * Resets the context for a new identification: keys emptied, numbers to zero, and the sequence
 * back to -1, its starting value in the struct.
 */
#include "terminal/Contexto.h"

namespace terminal {

void Contexto::Limpar()
{
    sFlcr_Id.clear();
    sFlcr_Pkey.clear();
    sPror_Pkey.clear();
    sTcpr_Pkey.clear();
    sOuqu_Pkey.clear();
    sOper_Pkey.clear();
    sOper_Code.clear();
    sPrmd_Pkey.clear();
    sProm_Pkey.clear();
    sProd_Filho_Pkey.clear();
    sPmdt_Pkey.clear();
    dTempo_Padrao = 0;
    iFlcr_Sequencia = -1;
    dSaldo_Pendente = 0;
    dSaldo_Pendente_RQD = 0;
}

} // namespace terminal
