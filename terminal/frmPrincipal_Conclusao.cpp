// Conclusion of the open appointment (states 5 and 6). Not built yet: the handler does nothing.
#include "terminal/frmPrincipal.h"

void frmPrincipal::cmdFim_Click() { }
