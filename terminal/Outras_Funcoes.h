#pragma once

// Other functions offered to an identified operator (states 12 and 13).
// Its rules are written here, beside the others of the terminal; the main screen's handler
// gathers, calls them and shows what they answer. None is built yet.
namespace terminal {
} // namespace terminal
