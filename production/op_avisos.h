#pragma once

// Texts the order engine shows the operator, shared by its source files.

#include <QString>
#include <QStringList>

namespace production {

// A programming's goods lie partly in quarantine and partly elsewhere: no reversal can tell
// which of them are its own.
inline const QString kQuarentenaParcial = QStringLiteral(
    "O saldo produzido está parcialmente liberado no controle de quarentena, impedindo que haja estorno. Proceda "
    "liberando todo o saldo produzido ou mantendo todo ele na quarentena para então solicitar estorno. Não é "
    "possível estornar havendo saldo dividido entre quarentena e estoque de produto acabado.");

// A reversal of goods wholly in quarantine leaves one quarantine warehouse, and none of them holds
// alone what it takes back: named, so that the operator can reverse them part by part.
inline QString quarentenas_do_estorno(const QStringList& almoxarifados)
{
    const QString lista = almoxarifados.size() > 1
        ? almoxarifados.mid(0, almoxarifados.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ")
            + almoxarifados.last()
        : almoxarifados.value(0);
    return QStringLiteral("Não é possível estornar: o saldo produzido está em quarentena ")
        + (almoxarifados.size() > 1 ? QStringLiteral("nos almoxarifados ") : QStringLiteral("no almoxarifado ")) + lista
        + QStringLiteral(", e o estorno retira todo o saldo estornado de um só almoxarifado de quarentena, que precisa "
                         "guardá-lo. Estorne em partes, informando o almoxarifado de quarentena de cada parte, ou "
                         "libere o saldo da quarentena para então solicitar o estorno.");
}

} // namespace production
