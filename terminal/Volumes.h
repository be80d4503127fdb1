#pragma once

#include "core/mod_Coletor.h"

#include <QString>
#include <optional>

// Packing volumes of a sales order: the order found by its number, the packing kinds and what
// a kind fills in, the checks of a new volume and its writing.
namespace terminal {

// The sales order a volume is recorded for.
struct PedidoVolume
{
    QString selo_pkey; // trimmed
    QString cliente; // the customer's short name, trimmed
};

// The order whose number is the typed text (trimmed), compared as text; nullopt when none.
std::optional<PedidoVolume> localizar_pedido(const QString& numero);

// Every packing kind, by description (all columns of Embalagem_Despacho).
mod_Coletor::Recordset listar_embalagens();

// What a packing kind fills into the dialog.
struct EmbalagemVolume
{
    QString instrucoes; // "Capacidade Máxima: <max> | <observations>"
    QString especie;
    QString dimensoes;
    double peso_vazio = 0; // two decimals
};

// The packing kind by its id; nullopt when there is none.
std::optional<EmbalagemVolume> ler_embalagem(qint64 embds_id);

// A new volume as the dialog gathered it.
struct Volume
{
    QString selo_pkey;
    QString especie; // as typed
    QString dimensoes; // as typed, written untrimmed
    double peso_embalagem = 0;
    double peso_total = 0;
};

// The first thing the volume lacks, as the dialog reports it: the species, then both weights.
// nullopt when it may be written.
std::optional<QString> conferir_volume(const Volume& volume);

// Writes the volume and gives it the description "CAIXA ID <counter>", in one transaction, so
// that no volume is left without its description. Returns the description.
QString gravar_volume(const Volume& volume);

} // namespace terminal
