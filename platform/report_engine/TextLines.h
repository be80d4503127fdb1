#pragma once

#include <QString>
#include <QStringList>

namespace platform::report_engine {

// Widths in the font the pages are painted with (DejaVu Sans; its oblique has the advances of
// its book face), so lines are broken once, at layout, without the painting side: what the PDF,
// the preview and the RTF show is the same lines. Sizes in points, lengths in millimetres.
double text_width(const QString& text, double size, bool bold);
double line_height(double size);

// The text broken into the lines a frame of the width holds: at its own line breaks (\n, \r\n,
// \r), at blanks where a line is full, and a word wider than the frame at the frame's width. A
// paragraph with a character wider than the frame (of width 0, say) is not broken: one line.
// Trailing empty lines are dropped; an empty text is one empty line. Linear in the text's length.
QStringList break_lines(const QString& text, double width, double size, bool bold);

} // namespace platform::report_engine
