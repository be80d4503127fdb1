#pragma once

// What the operator sees of the focus frame: the frame's colour read on the screen's picture
// along the edges of a control.

#include "platform/ui/terminal_look.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace testsupport {

inline bool in_frame_colour(const QColor& c)
{
    const QColor mark = platform::ui::kFocusMark;
    return std::abs(c.red() - mark.red()) < 40 && std::abs(c.green() - mark.green()) < 40
        && std::abs(c.blue() - mark.blue()) < 40;
}

// The width, in pixels, of the frame's colour across the control's edges (its narrowest side),
// counted within 8 pixels either side of each edge on the line through the edge's middle; 0
// when a side has none. Read on the picture of the whole window, so that a frame drawn around
// the control counts as well as one drawn on it.
inline int frame_width(QWidget& control)
{
    QWidget* window = control.window();
    const QPoint at = control.mapTo(window, QPoint(0, 0));
    const QRect box(at, control.size());
    const QImage picture = window->grab().toImage();
    const auto count = [&](QPoint from, QPoint step) {
        int n = 0;
        for (int i = 0; i < 16; ++i, from += step)
            if (picture.rect().contains(from) && in_frame_colour(picture.pixelColor(from)))
                ++n;
        return n;
    };
    const int mid_y = box.center().y();
    const int mid_x = box.center().x();
    return std::min(
        { count(QPoint(box.left() - 8, mid_y), QPoint(1, 0)), count(QPoint(box.right() + 8, mid_y), QPoint(-1, 0)),
          count(QPoint(mid_x, box.top() - 8), QPoint(0, 1)), count(QPoint(mid_x, box.bottom() + 8), QPoint(0, -1)) });
}

// The same, read on the control's own picture from each edge inwards: for a frame drawn on the
// control (a push button's) where the window's picture does not hold the whole control (a
// window larger than the test's screen).
inline int frame_width_inside(QWidget& control)
{
    const QImage picture = control.grab().toImage();
    const auto count = [&](QPoint from, QPoint step) {
        int n = 0;
        for (int i = 0; i < 8 && picture.rect().contains(from) && in_frame_colour(picture.pixelColor(from));
             ++i, from += step)
            ++n;
        return n;
    };
    const QRect box = picture.rect();
    const int mid_y = box.center().y();
    const int mid_x = box.center().x();
    return std::min({ count(QPoint(box.left(), mid_y), QPoint(1, 0)), count(QPoint(box.right(), mid_y), QPoint(-1, 0)),
                      count(QPoint(mid_x, box.top()), QPoint(0, 1)),
                      count(QPoint(mid_x, box.bottom()), QPoint(0, -1)) });
}

} // namespace testsupport
