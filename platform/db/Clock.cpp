#include "platform/db/Clock.h"

#include <optional>

namespace platform::db {

namespace {
// One pinned instant per kind of clock, kept here rather than in the header so that every
// library linking the clock sees the same one.
template <typename Kind> std::optional<QDateTime>& fixed_instant()
{
    static std::optional<QDateTime> instant;
    return instant;
}
} // namespace

template <typename Kind> QDateTime PinnableClock<Kind>::now()
{
    if (fixed_instant<Kind>())
        return *fixed_instant<Kind>();
    return QDateTime::currentDateTime();
}

template <typename Kind> void PinnableClock<Kind>::set_fixed(const QDateTime& instant)
{
    fixed_instant<Kind>() = instant;
}

template <typename Kind> void PinnableClock<Kind>::advance_seconds(qint64 seconds)
{
    if (!fixed_instant<Kind>())
        fixed_instant<Kind>() = QDateTime::currentDateTime();
    fixed_instant<Kind>() = fixed_instant<Kind>()->addSecs(seconds);
}

template <typename Kind> void PinnableClock<Kind>::reset()
{
    fixed_instant<Kind>().reset();
}

template <typename Kind> bool PinnableClock<Kind>::is_fixed()
{
    return fixed_instant<Kind>().has_value();
}

template class PinnableClock<Clock>;
template class PinnableClock<WorkstationClock>;

} // namespace platform::db
