#pragma once

// How the order engine reads values back from its queries, shared by its source files.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "stock/Cls_Stock.h"
#include "stock/Medida_Quarentena.h"

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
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

// The quarantines a programming's finished goods entered: every quarantine warehouse one of its
// postings entered (an entry of its own, no transfer: a release's entry names the programming
// too) or the entry its record links lies in, latest first; each with what the programming
// still has there by the one measure of an owner's goods. The product's quarantine stock is
// read first under the server's update and range locks, as the release from quarantine reads
// it before it moves anything, and the measure after it under the same hints, in the caller's
// level: no release moves part of the goods between this answer and the reversal's writes.
struct QuarentenaDaProgramacao
{
    QString almoxarifado;
    stock::MedidaDoDono medida;
};

struct QuarentenasDaProgramacao
{
    std::vector<QuarentenaDaProgramacao> entradas;

    bool entrou() const { return !entradas.empty(); }
    // Its goods still in quarantine, summed over every quarantine it entered.
    qint64 pendente() const
    {
        qint64 soma = 0;
        for (const QuarentenaDaProgramacao& q : entradas)
            soma += q.medida.total();
        return soma;
    }
    qint64 pendente_do_lote(const QString& numero) const
    {
        qint64 soma = 0;
        for (const QuarentenaDaProgramacao& q : entradas)
            soma += q.medida.do_lote(numero);
        return soma;
    }
    const QuarentenaDaProgramacao* em(const QString& almoxarifado) const
    {
        for (const QuarentenaDaProgramacao& q : entradas)
            if (q.almoxarifado.compare(core::aparar(almoxarifado), Qt::CaseInsensitive) == 0)
                return &q;
        return nullptr;
    }
    // The quarantine warehouses that still hold its goods, in key order.
    QStringList com_mercadoria() const
    {
        QStringList lista;
        for (const QuarentenaDaProgramacao& q : entradas)
            if (q.medida.total() > 0)
                lista << q.almoxarifado;
        lista.sort();
        return lista;
    }
};

inline QuarentenasDaProgramacao quarentenas_da_programacao(const QString& produto, const QString& programacao)
{
    std::map<QString, qint64> ultima; // by warehouse, its latest entry
    for (platform::db::Recordset rs = mod_Coletor::Executar_SQL(
             QStringLiteral(
                 "SELECT kard_almx_fkey, kard_pkey FROM Kardex WHERE kard_prom_fkey = ? AND kard_prod_fkey = "
                 "? AND kard_tipo = 'E' AND kard_transf_almx_chave IS NULL AND EXISTS (SELECT 1 FROM "
                 "Almoxarifados WHERE almx_pkey = kard_almx_fkey AND almx_quarentena = 1) UNION SELECT "
                 "kard_almx_fkey, kard_pkey FROM Production_Order_Moviment INNER JOIN Kardex ON "
                 "prom_kard_fkey = kard_pkey WHERE prom_pkey = ? AND EXISTS (SELECT 1 FROM Almoxarifados "
                 "WHERE almx_pkey = kard_almx_fkey AND almx_quarentena = 1)"),
             nullptr, mod_Coletor::adOptionUnspecified, { programacao, produto, programacao });
         rs.is_open() && !rs.eof(); rs.move_next()) {
        qint64& chave = ultima[core::aparar(core::texto(rs.fields(0)))];
        chave = std::max(chave, rs.fields(1).toLongLong());
    }
    QuarentenasDaProgramacao quarentenas;
    for (const auto& [almoxarifado, chave] : ultima)
        quarentenas.entradas.push_back({ almoxarifado, {} });
    std::sort(quarentenas.entradas.begin(), quarentenas.entradas.end(),
              [&](const QuarentenaDaProgramacao& a, const QuarentenaDaProgramacao& b) {
                  return ultima[a.almoxarifado] > ultima[b.almoxarifado];
              });
    if (!quarentenas.entrou())
        return quarentenas;
    mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(0) AS Total FROM Stock WITH (UPDLOCK, HOLDLOCK) "
                                             "INNER JOIN Almoxarifados ON stoc_almx_fkey = almx_pkey "
                                             "WHERE stoc_prod_fkey = ? AND almx_quarentena = 1"),
                              nullptr, mod_Coletor::adOptionUnspecified, { produto });
    for (QuarentenaDaProgramacao& q : quarentenas.entradas)
        q.medida = stock::medida_do_dono({ stock::DonoDaMercadoria::Tipo::Programacao, programacao }, produto,
                                         q.almoxarifado);
    return quarentenas;
}

// One entry lot of a programming, in whole thousandths: `fora`, what of it the programming has
// outside the quarantines it entered and no reversal took back yet (its posting entries' shares,
// less its reversal shares, less what is pending in them); `saldo`, the lot's balance in the
// warehouse a reversal would leave from.
struct LoteDaProgramacao
{
    QString numero;
    qint64 fora = 0;
    qint64 saldo = 0;
};

// A programming's goods as a reversal out of a warehouse that is no quarantine may take them:
// its entry lots, each counted by itself (a lot shared with another programming or a received
// item, or lowered by a release that named no programming, lends it nothing of the others'
// goods), and its goods outside lots in that very warehouse, by the one measure of an owner's
// goods there (its ledger rows there less what its lot shares there account for): goods outside
// lots move only under its name, so what it has of them elsewhere is not there to take. Every
// share of its entry lots is read under the server's lock hints, in the reversal's level, so
// that an entry lot is known even where it holds nothing; the lot is read from its shares, not
// from its balance per warehouse, which only a lot refresh rebuilds.
struct MercadoriaDaProgramacao
{
    std::vector<LoteDaProgramacao> lotes;
    qint64 fora_sem_lote = 0;
};

inline MercadoriaDaProgramacao mercadoria_da_programacao(const QString& produto, const QString& programacao,
                                                         const QuarentenasDaProgramacao& quarentenas,
                                                         const QString& almoxarifado)
{
    const QString sinal
        = QStringLiteral("CASE WHEN klot_tipo = 'E' THEN klot_qtde WHEN klot_tipo = 'S' THEN -klot_qtde ELSE 0 END");
    const auto soma = [&](const QString& condicao, const QString& valor, const QString& nome) {
        return QStringLiteral("ISNULL(SUM(CASE WHEN ") + condicao + QStringLiteral(" THEN ") + valor
            + QStringLiteral(" ELSE 0 END), 0) AS ") + nome;
    };
    MercadoriaDaProgramacao mercadoria;
    for (platform::db::Recordset rs = mod_Coletor::Executar_SQL(
             QStringLiteral("SELECT klot_lote_numero_fkey, ")
                 // The programming's own entries are its postings, not the entries of its releases.
                 + soma(QStringLiteral("klot_prom_fkey = ? AND klot_tipo = 'E' AND kard_tipo = 'E' AND "
                                       "kard_transf_almx_chave IS NULL"),
                        QStringLiteral("klot_qtde"), QStringLiteral("Entrada_Propria, "))
                 + soma(QStringLiteral("klot_prom_fkey = ? AND kard_tipo = 'C'"), QStringLiteral("-(") + sinal + u')',
                        QStringLiteral("Estornado, "))
                 + soma(QStringLiteral("kard_almx_fkey = ?"), sinal, QStringLiteral("Saldo"))
                 + QStringLiteral(" FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) LEFT JOIN Kardex ON klot_kard_fkey = "
                                  "kard_pkey WHERE klot_prod_fkey = ? AND klot_lote_numero_fkey IN (SELECT "
                                  "e.klot_lote_numero_fkey FROM Kardex_Lote e WHERE e.klot_prod_fkey = ? AND "
                                  "e.klot_prom_fkey = ? AND e.klot_tipo = 'E') GROUP BY klot_lote_numero_fkey ORDER BY "
                                  "klot_lote_numero_fkey"),
             nullptr, mod_Coletor::adOptionUnspecified,
             { programacao, programacao, almoxarifado, produto, produto, programacao });
         rs.is_open() && !rs.eof(); rs.move_next()) {
        const auto campo = [&](int i) { return milesimos(tres_casas(rs.fields(i))); };
        LoteDaProgramacao lote;
        lote.numero = core::texto(rs.fields(0));
        lote.fora = std::max<qint64>(campo(1) - campo(2) - quarentenas.pendente_do_lote(lote.numero), 0);
        lote.saldo = campo(3);
        mercadoria.lotes.push_back(lote);
    }
    // Goods outside lots are weighed only for a programming that entered a quarantine: the others
    // keep the reversal's own rule, which takes from the caller's warehouse what it is told.
    if (quarentenas.entrou())
        mercadoria.fora_sem_lote
            = stock::medida_do_dono({ stock::DonoDaMercadoria::Tipo::Programacao, programacao }, produto, almoxarifado)
                  .fora_de_lotes;
    return mercadoria;
}

// What a reversal may take out of the warehouse it leaves from, in whole thousandths: lot by
// lot in lot order, then outside lots. Out of a quarantine the programming entered, what the one
// measure counts as its own there; out of any other warehouse, what of each lot is its own
// outside the quarantines, never more than the lot holds there, and its own goods outside lots
// there.
struct Tomavel
{
    std::vector<std::pair<QString, qint64>> lotes;
    qint64 sem_lote = 0;

    qint64 total() const
    {
        qint64 soma = sem_lote;
        for (const auto& [numero, parte] : lotes)
            soma += parte;
        return soma;
    }
};

inline Tomavel tomavel_da_quarentena(const stock::MedidaDoDono& medida)
{
    Tomavel t;
    for (const stock::LoteDoDono& lote : medida.lotes)
        t.lotes.push_back({ lote.numero, lote.termo });
    t.sem_lote = medida.fora_de_lotes;
    return t;
}

inline Tomavel tomavel_fora_da_quarentena(const MercadoriaDaProgramacao& mercadoria)
{
    Tomavel t;
    for (const LoteDaProgramacao& lote : mercadoria.lotes)
        t.lotes.push_back({ lote.numero, std::clamp<qint64>(lote.saldo, 0, lote.fora) });
    t.sem_lote = mercadoria.fora_sem_lote;
    return t;
}

} // namespace production
