#pragma once

#include <QString>

// One participant of a CRM follow-up. The name is for display only and is not stored.
struct Cls_CRM_Participantes
{
    QString Nome;
    QString EMail;
    QString empl_pkey;
};
