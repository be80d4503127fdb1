#pragma once

#include "routing/Saldo_Atividade.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Conclusion of the open appointment (states 5 and 6): the operation's custom attributes, the
// answers the screen collects, and Terminal::Concluir_Apontamento, which writes them with the
// rest in one transaction.
namespace terminal {

// One custom attribute of an operation, as the conclusion asks it.
struct Atributo
{
    QString cttr_pkey;
    QString cttr_name; // trimmed
    QString cttr_description; // trimmed, NULL as empty
    QString cttr_type; // as stored, untrimmed
    bool cttr_required = false;
    bool com_lista = false; // a text attribute with allowed values: asked from the list
};

// The attributes of the operation, by name.
QList<Atributo> atributos_da_operacao(const QString& oper_pkey);

// One answer: the value column it goes to (empty: a row without a value column) and the value;
// an invalid or NULL value is written as NULL.
struct RespostaAtributo
{
    QString cttr_pkey;
    QString coluna;
    QVariant valor;
};

// Writes the answers of an appointment's custom attributes, one row each, in the caller's
// transaction.
void gravar_respostas(const QString& prmd_pkey, const QList<RespostaAtributo>& respostas);

// A date as the operator types it (day first, as the terminal's regional settings have it, or
// year first); nullopt when the text is no date.
std::optional<QDate> ler_data(const QString& texto);

// Whether the appointment is concluded, or gone. Read under an update lock held to the end of
// the caller's transaction, so that two terminals concluding it take their turns.
bool concluido_ou_ausente(const QString& prmd_pkey);

// The programming's quantity, read under the lock before the appointment's row.
using saldo_atividade::quantidade_programada;

// Whether a conclusion may record the quantity: one goods can have (stock::quantidade_armazenavel)
// and not below 0 once cut to thousandths, so -0.0005 still concludes as 0.
bool quantidade_concluivel(double qtde);

// The refusal of a quantity that no conclusion records.
QString mensagem_quantidade_invalida();

// The refusal of a quantity above the pending balance, with the quantity as the operator reads it.
QString mensagem_saldo_excedido(double qtde);

} // namespace terminal
