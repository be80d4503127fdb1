#include "terminal/RQD.h"

#include "core/mod_Coletor.h"

namespace terminal {

bool rqd_no_coletor()
{
    return mod_Coletor::Ler_Setting(QStringLiteral("QX_TEMP_RQD_COLETOR")) == QStringLiteral("1");
}

} // namespace terminal
