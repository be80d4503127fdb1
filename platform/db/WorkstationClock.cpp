/*
 * Keeps one process-wide optional instant in a function-local static. now() returns that instant
 * while it is set and the machine's time otherwise. advance_seconds freezes the clock at the
 * current time first when nothing is set, then moves it forward. reset clears the instant.
 */
#include "platform/db/WorkstationClock.h"

#include <optional>

namespace platform::db {

namespace {
std::optional<QDateTime>& fixed_instant()
{
    static std::optional<QDateTime> instant;
    return instant;
}
} // namespace

QDateTime WorkstationClock::now()
{
    if (fixed_instant())
        return *fixed_instant();
    return QDateTime::currentDateTime();
}

void WorkstationClock::set_fixed(const QDateTime& instant)
{
    fixed_instant() = instant;
}

void WorkstationClock::advance_seconds(qint64 seconds)
{
    // Advancing an unfixed clock freezes it at the real time, so later now() calls stop following
    // the machine.
    if (!fixed_instant())
        fixed_instant() = QDateTime::currentDateTime();
    fixed_instant() = fixed_instant()->addSecs(seconds);
}

void WorkstationClock::reset()
{
    fixed_instant().reset();
}

bool WorkstationClock::is_fixed()
{
    return fixed_instant().has_value();
}

} // namespace platform::db
