// The non-conformance report button and the engineering consultation link of the order panel.
// Not built yet: the handlers do nothing.
#include "terminal/frmPrincipal.h"

void frmPrincipal::cmdRQD_Click() { }

void frmPrincipal::cmdLink_Click() { }
