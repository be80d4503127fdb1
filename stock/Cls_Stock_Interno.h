#pragma once

// Small readers the stock class's source files share; not part of its face.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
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

// A stored number as a whole count of its `casas`-th decimal place (3: thousandths, 4:
// ten-thousandths), further decimals cut as every reader cuts them, NULL and no row as 0. Whole
// counts compare and subtract without binary noise. What no quantity column holds (no number,
// more digits than a count has) is an error of `origem`, never a figure.
inline qint64 em_casas(const QVariant& v, int casas, const QString& origem)
{
    QString texto = mod_Coletor::Numero_Texto_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), casas);
    const qsizetype ponto = texto.indexOf(u'.');
    if (ponto >= 0 && texto.size() - ponto - 1 == casas)
        texto.remove(ponto, 1);
    else if (!(ponto < 0 && casas == 0))
        texto.clear();
    bool ok = false;
    const qint64 contagem = texto.toLongLong(&ok);
    if (!ok)
        throw platform::Error(
            -1, origem,
            QStringLiteral("A quantidade \"%1\" não é um número que uma coluna de quantidades guarde.")
                .arg(core::texto(v)));
    return contagem;
}

// What a sales-order item still lacks, in thousandths: its quantity less what was billed and
// cancelled, each term cut to thousandths, 0 when that is negative. The issued cancellation
// takes the item's total, the audits its ordered quantity.
inline qint64 pendente_do_item(const QVariant& qtde, const QVariant& faturado, const QVariant& cancelado,
                               const QString& origem)
{
    const qint64 pendente
        = em_casas(qtde, 3, origem) - (em_casas(faturado, 3, origem) + em_casas(cancelado, 3, origem));
    return pendente > 0 ? pendente : 0;
}

// A quantity as a movement's ledger row keeps it: three decimals, further decimals cut. The
// stock row, the lot share and the reservation a movement writes carry that same figure, so
// whatever undoes the movement takes out exactly what went in.
inline double como_no_kardex(double v)
{
    return mod_Coletor::Numero_SQL(QVariant(v), 3);
}

// The signed quantity of a kardex row for the balance, as the recalculation counts it: what
// else weighs a row by its effect on the stock asks here, so that it agrees with the ledger.
inline double quantidade_com_sinal(const QString& tipo, double qtde, const QString& moty_tipo, bool producao,
                                   bool terceiros)
{
    if (tipo == QStringLiteral("S"))
        return -qtde;
    if (tipo == QStringLiteral("C")) {
        QString tipo_do_movimento = moty_tipo.toUpper();
        if (terceiros && !producao)
            tipo_do_movimento = tipo_do_movimento == QStringLiteral("E") ? QStringLiteral("S") : QStringLiteral("E");
        return tipo_do_movimento == QStringLiteral("E") ? -qtde : qtde;
    }
    return qtde;
}

// How the recalculation reads a row, as codes the database computes with its own (case-blind)
// comparison: the kind (0 entry or any other, 1 exit, 2 reversal, 3 reversal with a transfer
// key), and for a reversal its type (1 an entry type, plus 2 a production type; a type that is
// blank or names none is neither).
inline const QString kCodigoDaLinha
    = QStringLiteral("CASE kard_tipo WHEN 'S' THEN 1 WHEN 'C' THEN CASE WHEN "
                     "ISNULL(LTRIM(RTRIM(kard_transf_almx_chave)), '') <> '' THEN 3 ELSE 2 END ELSE 0 END");
inline const QString kCodigoDoEstorno
    = QStringLiteral("CASE moty_tipo WHEN 'E' THEN 1 ELSE 0 END + CASE moty_producao WHEN 1 THEN 2 ELSE 0 END");

// The signed quantity of a row read by those codes.
inline double quantidade_da_linha(int tipo, int tipo_movimento, double qtde, bool terceiros)
{
    if (tipo >= 2)
        return quantidade_com_sinal(QStringLiteral("C"), qtde,
                                    tipo_movimento & 1 ? QStringLiteral("E") : QStringLiteral("S"), tipo_movimento & 2,
                                    terceiros);
    return quantidade_com_sinal(tipo == 1 ? QStringLiteral("S") : QStringLiteral("E"), qtde, QString(), false,
                                terceiros);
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
