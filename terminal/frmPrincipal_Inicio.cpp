// Start of an appointment on the collection page: the type choice arms the start button, and
// the start records the appointment. Not built yet: the handlers do nothing.
#include "terminal/frmPrincipal.h"

void frmPrincipal::optTipo_Click(int Index)
{
    Q_UNUSED(Index);
}

void frmPrincipal::cmdInicio_Click() { }
