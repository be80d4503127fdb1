#include "platform/Error.h"

namespace platform {

Error::Error(int number, QString source, QString description)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what((m_source + QStringLiteral(": ") + m_description).toUtf8())
{
}

} // namespace platform
