#pragma once

#include <QDateTime>

namespace platform::db {

// The workstation's own clock, apart from the server's (Clock). A few records take their day
// and key from the terminal where they are made; they read it here, so tests can pin it.
class WorkstationClock
{
public:
    // Local date-time of this workstation, to the millisecond.
    static QDateTime now();

    // Tests: freeze the clock at an instant; it then moves only through advance_*().
    static void set_fixed(const QDateTime& instant);
    static void advance_seconds(qint64 seconds);
    static void advance_days(qint64 days) { advance_seconds(days * 86400); }
    // Back to the machine's own clock.
    static void reset();
    static bool is_fixed();
};

} // namespace platform::db
