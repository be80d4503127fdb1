#pragma once

// Texts the order engine shows the operator, shared by its source files.

#include <QString>

namespace production {

// A programming's goods lie partly in quarantine and partly elsewhere: no reversal can tell
// which of them are its own.
inline const QString kQuarentenaParcial = QStringLiteral(
    "O saldo produzido está parcialmente liberado no controle de quarentena, impedindo que haja estorno. Proceda "
    "liberando todo o saldo produzido ou mantendo todo ele na quarentena para então solicitar estorno. Não é "
    "possível estornar havendo saldo dividido entre quarentena e estoque de produto acabado.");

} // namespace production
