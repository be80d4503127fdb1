// Non-productive appointments and internal service orders (states 7 to 10). Not built yet: the
// handlers do nothing, so the badge field of this page only takes typing.
#include "terminal/frmPrincipal.h"

void frmPrincipal::txtNP_ID_Operador_KeyPress(qint16& KeyAscii)
{
    Q_UNUSED(KeyAscii);
}

void frmPrincipal::optNP_Operador_Click() { }

void frmPrincipal::optNP_Equipamento_Click() { }

void frmPrincipal::optNP_Iniciar_Apontamento_Click() { }

void frmPrincipal::optNP_Encerrar_Apontamento_Click() { }
