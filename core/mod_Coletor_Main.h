#pragma once

namespace mod_Coletor {

// The program's entry point: prepares the shared state, opens the shared connection and
// shows the terminal. Returns the process exit code.
int Main(int argc, char* argv[]);

} // namespace mod_Coletor
