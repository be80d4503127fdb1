#pragma once

#include <QDateTime>

namespace platform::db {

// The database server's clock as the embedded backend answers GETDATE(). Recorded times
// never come from anywhere else, so tests pin this clock and move it through a scenario.
class Clock
{
public:
    // Local date-time of the server, to the millisecond.
    static QDateTime now();

    // Tests: freeze the clock at an instant; it then moves only through advance_*().
    static void set_fixed(const QDateTime& instant);
    static void advance_seconds(qint64 seconds);
    static void advance_minutes(qint64 minutes) { advance_seconds(minutes * 60); }
    // Back to the machine's own clock.
    static void reset();
    static bool is_fixed();
};

} // namespace platform::db
