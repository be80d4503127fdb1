#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace platform::db {

enum class ParameterDirection { Input, Output, InputOutput, ReturnValue };

// One parameter of a stored-procedure call. Names carry their "@" as the server writes them.
struct Parameter
{
    QString name;
    QMetaType type;
    ParameterDirection direction = ParameterDirection::Input;
    int size = 0;
    QVariant value;
};

} // namespace platform::db
