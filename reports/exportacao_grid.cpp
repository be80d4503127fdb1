/*
 * Decides from the user's stored right whether grid export is allowed.
 */
#include "reports/exportacao_grid.h"

#include "core/mod_Coletor.h"
#include "platform/Format.h"

#include <QVariant>

using namespace Qt::StringLiterals;

bool exportacao_grid_permitida(const QString& cuse_pkey)
{
    const QVariant right
        = mod_Coletor::Buscar_Campo(u"cuse_exportacao_grid"_s, u"KYX_User"_s, u"cuse_pkey"_s, cuse_pkey);
    if (!right.isValid() || right.isNull())
        return false;
    // A bool is taken as is; a number or a numeric text allows when it is not 0; any other text
    // allows only when it is "True" in any case, so "yes" refuses.
    if (right.typeId() == QMetaType::Bool)
        return right.toBool();
    if (platform::is_number(right))
        return right.toDouble() != 0.0;
    const QString text = right.toString().trimmed();
    if (const auto number = platform::parse_number(text))
        return *number != 0.0;
    return text.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}
