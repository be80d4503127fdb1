#pragma once

// Small readers the stock class's source files share; not part of its face.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"

#include <QString>
#include <QVariant>

namespace stock::detalhe {

inline platform::db::Recordset sql(const QString& texto, const QVariantList& params = {})
{
    return mod_Coletor::Executar_SQL(texto, nullptr, mod_Coletor::adOptionUnspecified, params);
}

// The first value of a query, or an invalid QVariant when it has no row.
inline QVariant valor(const QString& texto, const QVariantList& params = {})
{
    const platform::db::Recordset rs = sql(texto, params);
    if (!rs.is_open() || rs.eof())
        return {};
    return rs.fields(0);
}

inline bool vazio(const QString& texto)
{
    return core::aparar(texto).isEmpty();
}

// Cut (not rounded) to `casas` decimals, after the binary noise is rounded away; NULL and no
// row read as 0.
inline double cortar(const QVariant& v, int casas)
{
    return mod_Coletor::Numero_Texto_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), casas).toDouble();
}

// A quantity as a movement's ledger row keeps it: three decimals, further decimals cut. The
// stock row, the lot share and the reservation a movement writes carry that same figure, so
// whatever undoes the movement takes out exactly what went in.
inline double como_no_kardex(double v)
{
    return mod_Coletor::Numero_SQL(QVariant(v), 3);
}

// The hourglass for a block, and the arrow back however it ends.
class Ampulheta
{
public:
    Ampulheta()
    {
        if (auto* anfitriao = stock::anfitriao())
            anfitriao->ampulheta();
    }
    ~Ampulheta()
    {
        if (auto* anfitriao = stock::anfitriao())
            anfitriao->cursor_padrao();
    }
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};

// What production installed (stock::definir_chamadas_producao).
const ChamadasProducao& chamadas_producao();

} // namespace stock::detalhe
