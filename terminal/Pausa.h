#pragma once

// Pause and resumption of the open appointment (states 5 and 6): Terminal::Interromper_Apontamento
// and Terminal::Continuar_Apontamento, and the closing of a slice that the conclusions share.
// Each step is guarded so that a tap twice or on two terminals never leaves two open slices or
// a pause over a pause.
namespace terminal {
} // namespace terminal
