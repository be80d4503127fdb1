#pragma once

// Pause and resumption of the open appointment (states 5 and 6).
// Its rules are written here, beside the others of the terminal; the main screen's handler
// gathers, calls them and shows what they answer. None is built yet.
namespace terminal {
} // namespace terminal
