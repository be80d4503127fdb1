// Other functions (states 12 and 13). Not built yet: the badge field only takes typing and the
// list stays empty.
#include "terminal/frmPrincipal.h"

void frmPrincipal::txtOpcoes_ID_Operador_KeyPress(qint16& KeyAscii)
{
    Q_UNUSED(KeyAscii);
}

void frmPrincipal::lstOpcoes_Click() { }

void frmPrincipal::Carregar_Outras_Funcoes() { }
