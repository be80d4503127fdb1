#include "platform/db/Clock.h"

#include <optional>

namespace platform::db {

namespace {
std::optional<QDateTime>& fixed_instant()
{
    static std::optional<QDateTime> instant;
    return instant;
}
} // namespace

QDateTime Clock::now()
{
    if (fixed_instant())
        return *fixed_instant();
    return QDateTime::currentDateTime();
}

void Clock::set_fixed(const QDateTime& instant)
{
    fixed_instant() = instant;
}

void Clock::advance_seconds(qint64 seconds)
{
    if (!fixed_instant())
        fixed_instant() = QDateTime::currentDateTime();
    fixed_instant() = fixed_instant()->addSecs(seconds);
}

void Clock::reset()
{
    fixed_instant().reset();
}

bool Clock::is_fixed()
{
    return fixed_instant().has_value();
}

} // namespace platform::db
