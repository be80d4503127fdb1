#pragma once

#include "core/mod_Coletor.h"

#include <QString>
#include <QVariant>

// What the service-order files share among themselves: the screens' hooks as the class
// installed them.
namespace ordem_servico {

// The hourglass for the life of the object, whatever way the operation leaves.
class AmpulhetaLigada
{
public:
    AmpulhetaLigada();
    ~AmpulhetaLigada();
    AmpulhetaLigada(const AmpulhetaLigada&) = delete;
    AmpulhetaLigada& operator=(const AmpulhetaLigada&) = delete;
};

void avisar(const QString& texto);

inline mod_Coletor::Recordset consulta(const QString& sql, const QVariantList& params)
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
}

// The first column of the first row; invalid when there is none.
inline QVariant valor(const QString& sql, const QVariantList& params)
{
    const mod_Coletor::Recordset rs = consulta(sql, params);
    return rs.is_open() && !rs.eof() ? rs.fields(0) : QVariant();
}

} // namespace ordem_servico
