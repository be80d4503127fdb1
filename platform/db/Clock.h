#pragma once

#include <QDateTime>

namespace platform::db {

// A clock that tests can pin: the machine's own local time until set_fixed(), then an instant
// that moves only through advance_*(). Each kind of clock keeps its own pinned instant.
template <typename Kind> class PinnableClock
{
public:
    // Local date-time, to the millisecond.
    static QDateTime now();

    static void set_fixed(const QDateTime& instant);
    static void advance_seconds(qint64 seconds);
    static void advance_minutes(qint64 minutes) { advance_seconds(minutes * 60); }
    static void advance_days(qint64 days) { advance_seconds(days * 86400); }
    // Back to the machine's own clock.
    static void reset();
    static bool is_fixed();
};

// The database server's clock as the embedded backend answers GETDATE(), which keeps its
// milliseconds in the server's datetime steps of 1/300 s. Recorded times never come from
// anywhere else, so tests pin this clock and move it through a scenario.
class Clock : public PinnableClock<Clock>
{
};

// The workstation's own clock, apart from the server's. A few records take their day and key
// from the terminal where they are made; they read it here, so tests can pin it apart.
class WorkstationClock : public PinnableClock<WorkstationClock>
{
};

extern template class PinnableClock<Clock>;
extern template class PinnableClock<WorkstationClock>;

} // namespace platform::db
