#pragma once

#include <QPixmap>

namespace terminal {

// The picture the main screen keeps in picLogo_Watermark, which the terminal's grids show
// faintly behind their rows; a null picture when the main screen is not open.
QPixmap marca_dagua();

} // namespace terminal
