#pragma once

// How the order engine reads values back from its queries, shared by its source files.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "stock/Cls_Stock.h"

#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace production {

// A number read back for arithmetic: cut to two decimals, NULL as 0.
inline double duas_casas(const QVariant& v)
{
    return mod_Coletor::Numero_Texto_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), 2).toDouble();
}

// A quantity of goods read back: cut to three decimals as the ledger keeps it, NULL as 0.
inline double tres_casas(const QVariant& v)
{
    return mod_Coletor::Numero_Texto_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), 3).toDouble();
}

// A three-decimal quantity as a whole number of thousandths, to compare without binary noise.
// Beyond what a 64-bit count of thousandths holds (or not a number) it raises error 6: the public
// operations refuse such quantities before they get here.
inline qint64 milesimos(double valor)
{
    return mod_Coletor::Inteiro_64(valor * 1000, QStringLiteral("milesimos()"));
}

inline QDateTime data_hora(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDateTime() : DATA_HORA_ZERO;
}

// The nearest whole number, halves to the even neighbour; beyond 16 bits it overflows.
inline qint16 inteiro_16(double valor, const QString& origem)
{
    const double inteiro = std::nearbyint(valor);
    if (!(inteiro >= std::numeric_limits<qint16>::min() && inteiro <= std::numeric_limits<qint16>::max()))
        throw platform::Error(6, origem, QStringLiteral("Estouro"));
    return qint16(inteiro);
}

// The first value of the first row; Empty when there is no row.
inline QVariant primeiro(const platform::db::Recordset& rs)
{
    return rs.is_open() && !rs.eof() ? rs.fields(0) : QVariant();
}

// The lot numbers of a programming's entries of a product, as a subquery taking the product and
// the programming: the lots its goods carry wherever a release takes them.
inline QString lotes_de_entrada()
{
    return QStringLiteral("SELECT e.klot_lote_numero_fkey FROM Kardex_Lote e WHERE e.klot_prod_fkey = ? AND "
                          "e.klot_prom_fkey = ? AND e.klot_tipo = 'E'");
}

// One entry lot of a programming, in whole thousandths, as a reversal may take it:
// `pendente`, what of it the programming still has pending in the quarantine its goods entered
// (nothing when they entered none); `fora`, what of it the programming has outside that
// quarantine and no reversal took back yet (its entry shares, less its reversal shares, less
// what is pending); `saldo`, the lot's balance in the warehouse a reversal would leave from;
// `entrou`, whether its goods entered in that lot at all.
struct LoteDaProgramacao
{
    QString numero;
    bool entrou = false;
    qint64 pendente = 0;
    qint64 fora = 0;
    qint64 saldo = 0;
};

// The entry lots of a programming's goods, each counted by itself: a lot shared with another
// programming or a received item, or lowered by a release that named no programming, lends the
// programming nothing of the others' goods. In the quarantine a lot is the programming's no
// further than the smaller of what the lot still holds there, less what received items still
// hold of it there by their own shares, and the programming's own net shares of it there. Every
// share of its entry lots is read (under the server's lock hints, in the reversal's level), so
// that an entry lot is known even where it holds nothing; one query for all of them. The lot is
// read from its shares, not from its balance per warehouse, which only a lot refresh rebuilds.
inline std::vector<LoteDaProgramacao> lotes_da_programacao(const QString& produto, const QString& programacao,
                                                           const QString& quarentena, const QString& almoxarifado)
{
    const QString sinal
        = QStringLiteral("CASE WHEN klot_tipo = 'E' THEN klot_qtde WHEN klot_tipo = 'S' THEN -klot_qtde ELSE 0 END");
    const auto soma = [&](const QString& condicao, const QString& valor, const QString& nome) {
        return QStringLiteral("ISNULL(SUM(CASE WHEN ") + condicao + QStringLiteral(" THEN ") + valor
            + QStringLiteral(" ELSE 0 END), 0) AS ") + nome;
    };
    // The programming's own entries are its postings, not the entries of its releases; into the
    // quarantine when that is where they went.
    const bool em_quarentena = !core::aparar(quarentena).isEmpty();
    const QString entrada = QStringLiteral("klot_prom_fkey = ? AND klot_tipo = 'E' AND kard_tipo = 'E' AND "
                                           "kard_transf_almx_chave IS NULL")
        + (em_quarentena ? QStringLiteral(" AND kard_almx_fkey = ?") : QString());
    QVariantList valores { quarentena, quarentena, quarentena, programacao, programacao };
    if (em_quarentena)
        valores << quarentena;
    valores << programacao << almoxarifado << produto << produto << programacao;
    std::vector<LoteDaProgramacao> lotes;
    for (platform::db::Recordset rs = mod_Coletor::Executar_SQL(
             QStringLiteral("SELECT klot_lote_numero_fkey, ")
                 + soma(QStringLiteral("kard_almx_fkey = ?"), sinal, QStringLiteral("Na_Quarentena, "))
                 + soma(QStringLiteral("kard_almx_fkey = ? AND klot_fiit_fkey IS NOT NULL"), sinal,
                        QStringLiteral("Recebido, "))
                 + soma(QStringLiteral("kard_almx_fkey = ? AND klot_prom_fkey = ?"), sinal, QStringLiteral("Proprio, "))
                 + soma(entrada, QStringLiteral("klot_qtde"), QStringLiteral("Entrada_Propria, "))
                 + soma(QStringLiteral("klot_prom_fkey = ? AND kard_tipo = 'C'"), QStringLiteral("-(") + sinal + u')',
                        QStringLiteral("Estornado, "))
                 + soma(QStringLiteral("kard_almx_fkey = ?"), sinal, QStringLiteral("Saldo"))
                 + QStringLiteral(" FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) LEFT JOIN Kardex ON klot_kard_fkey = "
                                  "kard_pkey WHERE klot_prod_fkey = ? AND klot_lote_numero_fkey IN (")
                 + lotes_de_entrada()
                 + QStringLiteral(") GROUP BY klot_lote_numero_fkey ORDER BY klot_lote_numero_fkey"),
             nullptr, mod_Coletor::adOptionUnspecified, valores);
         rs.is_open() && !rs.eof(); rs.move_next()) {
        const auto campo = [&](int i) { return milesimos(tres_casas(rs.fields(i))); };
        LoteDaProgramacao lote;
        lote.numero = core::texto(rs.fields(0));
        lote.entrou = campo(4) > 0;
        if (em_quarentena)
            lote.pendente = std::max<qint64>(std::min(campo(1) - std::max<qint64>(campo(2), 0), campo(3)), 0);
        lote.fora = std::max<qint64>(campo(4) - campo(5) - lote.pendente, 0);
        lote.saldo = campo(6);
        lotes.push_back(lote);
    }
    return lotes;
}

// What a reversal may take of each lot out of `almoxarifado`: out of the quarantine its goods
// entered, what is pending there; out of any other warehouse, what of the lot is the
// programming's outside it, never more than the lot holds there.
inline qint64 tomavel(const LoteDaProgramacao& lote, bool da_quarentena)
{
    return da_quarentena ? lote.pendente : std::clamp<qint64>(lote.saldo, 0, lote.fora);
}

// The goods of a programming still pending in quarantine, for a reversal or a deletion deciding
// whether and where they leave from: lot by lot as above, never more than its shares there that
// name it. A release that names the lot but no programming (the automatic release, the wider
// suite's) lowers the lot and not those shares: by them alone such goods would still read as
// pending, and a reversal would take other programmings' goods out of the quarantine in their
// place. Goods that entered in no lot are known by the shares that name the programming alone.
// The release from quarantine reads the product's quarantine stock under the server's update and
// range locks before it moves anything; reading it the same way first here, and the lots' shares
// under the same hints, keeps a release from moving part of the goods between this answer and
// the reversal's writes. `lotes`, when given, receives the lots with their balances in
// `almoxarifado`.
inline double pendente_quarentena_travado(Cls_Stock& estoque, const QString& produto, const QString& programacao,
                                          const QString& quarentena, std::vector<LoteDaProgramacao>* lotes = nullptr,
                                          const QString& almoxarifado = {})
{
    mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(0) AS Total FROM Stock WITH (UPDLOCK, HOLDLOCK) "
                                             "INNER JOIN Almoxarifados ON stoc_almx_fkey = almx_pkey "
                                             "WHERE stoc_prod_fkey = ? AND almx_quarentena = 1"),
                              nullptr, mod_Coletor::adOptionUnspecified, { produto });
    const double nomeado = estoque.Get_Saldo_Pendente_Quarentena(produto, {}, {}, programacao);
    std::vector<LoteDaProgramacao> lidos = lotes_da_programacao(produto, programacao, quarentena, almoxarifado);
    qint64 pendente = 0;
    for (const LoteDaProgramacao& lote : lidos)
        pendente += lote.pendente;
    const bool sem_lotes = lidos.empty();
    if (lotes)
        *lotes = std::move(lidos);
    if (sem_lotes)
        return nomeado;
    return std::min(double(pendente) / 1000, nomeado);
}

// Where a programming's finished goods entered: the entry row its record links, or, once a
// reversal has cleared that link, its latest entry of the product that is no transfer (a
// release's entry names the programming too) when `procurar_sem_ligacao`, so that goods a
// partial reversal left in quarantine are still known to lie there.
struct EntradaAcabado
{
    bool quarentena = false;
    QString almoxarifado;
};

inline EntradaAcabado entrada_acabado(const QString& programacao, const QString& produto,
                                      bool procurar_sem_ligacao = true)
{
    platform::db::Recordset rs = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT almx_quarentena, kard_almx_fkey FROM Production_Order_Moviment "
                       "INNER JOIN Kardex ON prom_kard_fkey = kard_pkey "
                       "INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey WHERE prom_pkey = ?"),
        nullptr, mod_Coletor::adOptionUnspecified, { programacao });
    if ((!rs.is_open() || rs.eof()) && procurar_sem_ligacao)
        rs = mod_Coletor::Executar_SQL(
            QStringLiteral("SELECT TOP 1 almx_quarentena, kard_almx_fkey FROM Kardex "
                           "INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey "
                           "WHERE kard_prom_fkey = ? AND kard_prod_fkey = ? AND kard_tipo = 'E' "
                           "AND kard_transf_almx_chave IS NULL ORDER BY kard_pkey DESC"),
            nullptr, mod_Coletor::adOptionUnspecified, { programacao, produto });
    if (!rs.is_open() || rs.eof())
        return {};
    return { core::sim(rs.fields(0)), core::aparar(core::texto(rs.fields(1))) };
}

} // namespace production
