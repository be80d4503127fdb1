#pragma once

// Which way a ledger row moves its warehouse's balance, read as the kardex recalculation reads
// it, so that whatever writes a reversal row can tell beforehand whether that row takes out what
// the movement it undoes put in (or gives back what it took).

#include <QString>
#include <QVariant>
#include <optional>

namespace stock {

// +1: the row puts goods in; -1: it takes them out. A row of 0 has the sign of one of 1.
enum class Sentido : int {
    Retira = -1,
    Coloca = 1,
};

inline Sentido oposto(Sentido s)
{
    return s == Sentido::Coloca ? Sentido::Retira : Sentido::Coloca;
}

// A reversal row ("C") of movement type `moty` in warehouse `almx`, before it is written. A type
// that is blank or names none counts as the recalculation counts it: neither entry nor
// production.
Sentido sentido_do_estorno(const QString& moty, const QString& almx);

// The row of the ledger whose key is `kard`, by its own kind, type and warehouse; none when no
// such row is there.
std::optional<Sentido> sentido_da_linha(const QVariant& kard);

// Whether `almx` keeps goods held for others; missing or NULL: no.
bool almoxarifado_de_terceiros(const QString& almx);

// Whether a reversal of `moty` in `almx` goes the wrong way only because the warehouse keeps
// goods held for others and the type is an entry type that is not a production one: there a
// reversal of it counts in its own direction, so such an entry cannot be undone at all.
bool entrada_sem_estorno_em_terceiros(const QString& moty, const QString& almx);

// The movement type as a message names it: its key, or that it has none.
QString tipo_no_aviso(const QString& moty);

} // namespace stock
