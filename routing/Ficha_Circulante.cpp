#include "routing/Ficha_Circulante.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"

#include <limits>

namespace ficha_circulante {

namespace {

const QString kSource = QStringLiteral("Ficha_Circulante");
constexpr qint64 kUltimoCodigo = 999999999;

} // namespace

QString Proximo_Codigo_Leitura()
{
    // A range on the code rather than LEFT(flcr_id, 1): same rows, and the unique index on
    // flcr_id serves it instead of a scan of the whole sheet table.
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT MAX(flcr_id) AS Ultimo FROM Process_Flow_Report "
                                                       "WHERE flcr_id >= ? AND flcr_id < ?"),
                                        nullptr, mod_Coletor::adOptionUnspecified,
                                        { QStringLiteral("X"), QStringLiteral("Y") });
    qint64 ultimo = 0;
    if (rs.is_open() && !rs.eof()) {
        const QString maximo = core::texto(rs.fields(QStringLiteral("Ultimo")));
        if (!maximo.isEmpty()) {
            bool ok = false;
            ultimo = maximo.mid(1).trimmed().toLongLong(&ok);
            if (!ok)
                throw platform::Error(
                    -1, kSource,
                    QStringLiteral("O código de leitura %1 da ficha circulante não é numérico.").arg(maximo));
        }
    }
    if (ultimo >= kUltimoCodigo)
        throw platform::Error(
            -1, kSource,
            QStringLiteral("Os códigos de leitura da ficha circulante se esgotaram (último: %1).").arg(ultimo));
    return QStringLiteral("X") + QString::number(ultimo + 1).rightJustified(9, u'0');
}

QString Codigo_Da_Ordem(qint16 iOrdem)
{
    const int codigo = int(iOrdem) * 10;
    if (codigo > std::numeric_limits<qint16>::max() || codigo < std::numeric_limits<qint16>::min())
        throw platform::Error(
            -1, kSource, QStringLiteral("A ordem %1 da ficha circulante não cabe no código da atividade.").arg(iOrdem));
    return QString::number(codigo);
}

Proxima_Ordem_Resultado Proxima_Ordem(const QString& sProm_Pkey)
{
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT ISNULL(MAX(flcr_order), 0) + 1 AS Proximo "
                                                       "FROM Process_Flow_Report WHERE flcr_prom_fkey = ?"),
                                        nullptr, mod_Coletor::adOptionUnspecified, { sProm_Pkey });
    qint64 proximo = 1;
    if (rs.is_open() && !rs.eof())
        proximo = qint64(core::numero(rs.fields(QStringLiteral("Proximo"))));
    if (proximo > std::numeric_limits<qint16>::max())
        throw platform::Error(-1, kSource, QStringLiteral("A ficha circulante do lote não comporta outra atividade."));
    Proxima_Ordem_Resultado resultado;
    resultado.ordem = qint16(proximo);
    resultado.codigo = Codigo_Da_Ordem(resultado.ordem);
    return resultado;
}

} // namespace ficha_circulante
