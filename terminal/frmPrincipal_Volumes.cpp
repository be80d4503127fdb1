// Packing volumes (state 11). Not built yet: the handler does nothing.
#include "terminal/frmPrincipal.h"

void frmPrincipal::cmdVolume_Click() { }
